# libebur128 for the Windows builds of the audio module: Debian's source
# package (cmake/OrvoDebianSource.cmake), compiled as a static library with
# the cross compiler. mingw-w64 has no <sys/queue.h>: the copy inside the
# sources (ebur128/queue) is used, as their own build does then.
include(OrvoDebianSource)
orvo_debian_source(EBUR128 libebur128 ebur128/ebur128.h)

add_library(ebur128_static STATIC ${ORVO_EBUR128_SOURCE}/ebur128/ebur128.c)
target_include_directories(ebur128_static SYSTEM PUBLIC ${ORVO_EBUR128_SOURCE}/ebur128
                           PRIVATE ${ORVO_EBUR128_SOURCE}/ebur128/queue)
# Foreign code: its own warnings are not ours to fix.
target_compile_options(ebur128_static PRIVATE -w)
set_target_properties(ebur128_static PROPERTIES POSITION_INDEPENDENT_CODE OFF)
