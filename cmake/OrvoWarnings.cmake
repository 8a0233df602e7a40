# Warning flags for every target of the project.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-Wall -Wextra -Wno-unused-parameter)
  if(ORVO_WERROR)
    add_compile_options(-Werror)
  endif()
endif()
