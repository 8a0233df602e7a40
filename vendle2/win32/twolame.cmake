# twolame for the Windows build of the encoder library: Debian's source
# package (cmake/OrvoDebianSource.cmake), compiled as a static library with
# the cross compiler. Its own Windows configuration header (win32/configwin.h)
# is used.
include(OrvoDebianSource)
orvo_debian_source(TWOLAME twolame libtwolame/twolame.h)

file(GLOB twolame_sources ${ORVO_TWOLAME_SOURCE}/libtwolame/*.c)
add_library(twolame_static STATIC ${twolame_sources})
target_include_directories(twolame_static SYSTEM PUBLIC ${ORVO_TWOLAME_SOURCE}/libtwolame
                           PRIVATE ${ORVO_TWOLAME_SOURCE}/win32)
target_compile_definitions(twolame_static PUBLIC LIBTWOLAME_STATIC PRIVATE LIBTWOLAME_BUILD)
# Foreign code: its own warnings are not ours to fix.
target_compile_options(twolame_static PRIVATE -w)
set_target_properties(twolame_static PROPERTIES POSITION_INDEPENDENT_CODE OFF)
