# orvo_add_gtest(NAME SOURCES src... LIBS lib...)
# Builds one GoogleTest executable from the given test sources and registers its
# tests with CTest. Tests run with the module's folder as working directory, so
# fixtures are found as testdata/..., and each test process has a scratch folder
# of its own as testing::TempDir() (cmake/orvo_test_main.cc).
function(orvo_add_gtest name)
  if(NOT ORVO_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/orvo_test_main.cc)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest)
  if(CMAKE_CROSSCOMPILING)
    # One test per executable: each start of a cross-built program goes through
    # the emulator (Wine), which is too slow to pay once per test case.
    add_test(NAME ${name} COMMAND ${name}
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "ORVO_TEST_BUILD_DIR=${CMAKE_BINARY_DIR}")
  else()
    gtest_discover_tests(${name}
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "ORVO_TEST_BUILD_DIR=${CMAKE_BINARY_DIR}")
  endif()
endfunction()

# orvo_add_fuzzer(NAME SOURCES src... LIBS lib... [CORPUS dir])
# A libFuzzer harness; with ORVO_FUZZ it is built and a short run of it is
# registered with CTest (ORVO_FUZZ_SECONDS, default 10; make test gives 30).
set(ORVO_FUZZ_SECONDS 10 CACHE STRING "Seconds each fuzz harness runs under CTest")
function(orvo_add_fuzzer name)
  if(NOT ORVO_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  set(seed_args "")
  if(ARG_CORPUS)
    set(seed_args ${ARG_CORPUS})
  endif()
  add_test(NAME fuzz.${name}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
      $<TARGET_FILE:${name}> -max_total_time=${ORVO_FUZZ_SECONDS} -rss_limit_mb=2048
      -print_final_stats=1 ${work} ${seed_args})
  file(MAKE_DIRECTORY ${work})
endfunction()
