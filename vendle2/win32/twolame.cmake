# twolame for the Windows build of the encoder library: Debian's source
# package, fetched at configure time into the build folder (nothing of it is
# kept in the repository) and compiled as a static library with the cross
# compiler. Its own Windows configuration header (win32/configwin.h) is used.
# The source package's files as fetched stay in ORVO_TWOLAME_PACKAGE, for the
# zips' dist/ folder (packaging/windows/pack.sh).
set(ORVO_TWOLAME_SOURCE ${CMAKE_BINARY_DIR}/twolame-src CACHE PATH "Unpacked twolame sources")
set(ORVO_TWOLAME_PACKAGE ${CMAKE_BINARY_DIR}/twolame-package CACHE PATH
    "twolame's Debian source package as fetched")
file(GLOB _orvo_twolame_dsc ${ORVO_TWOLAME_PACKAGE}/twolame_*.dsc)
if(NOT EXISTS ${ORVO_TWOLAME_SOURCE}/libtwolame/twolame.h OR NOT _orvo_twolame_dsc)
  message(STATUS "Fetching twolame's Debian source package into ${ORVO_TWOLAME_SOURCE}")
  execute_process(
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/fetch_twolame_source.sh ${ORVO_TWOLAME_SOURCE}
            ${ORVO_TWOLAME_PACKAGE}
    RESULT_VARIABLE fetch_result)
  if(NOT fetch_result EQUAL 0)
    message(FATAL_ERROR "Could not fetch twolame's sources (needs network, apt-get and dpkg-dev)")
  endif()
endif()

file(GLOB twolame_sources ${ORVO_TWOLAME_SOURCE}/libtwolame/*.c)
add_library(twolame_static STATIC ${twolame_sources})
target_include_directories(twolame_static SYSTEM PUBLIC ${ORVO_TWOLAME_SOURCE}/libtwolame
                           PRIVATE ${ORVO_TWOLAME_SOURCE}/win32)
target_compile_definitions(twolame_static PUBLIC LIBTWOLAME_STATIC PRIVATE LIBTWOLAME_BUILD)
# Foreign code: its own warnings are not ours to fix.
target_compile_options(twolame_static PRIVATE -w)
set_target_properties(twolame_static PROPERTIES POSITION_INDEPENDENT_CODE OFF)
