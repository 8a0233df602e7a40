# libsoxr for the Windows builds of the audio module: Debian's source package
# (cmake/OrvoDebianSource.cmake), compiled as a static library with the cross
# compiler. Its configuration header is made here from its own template
# (soxr-config.h.in): the portable engines only (the high-quality constant-rate
# engine in single and double precision, and the variable-rate one), without
# the SIMD variants, OpenMP and libavcodec, so that one set of sources and
# flags serves i686 and x86_64 alike. The libsamplerate-like interface
# (soxr-lsr) is not built.
include(OrvoDebianSource)
orvo_debian_source(SOXR libsoxr src/soxr.h)

foreach(flag AVCODEC_FOUND AVUTIL_FOUND WITH_PFFFT HAVE_BIGENDIAN WITH_CR32S WITH_CR64S
             WITH_FLOAT_STD_PREC_CLOCK WITH_DEV_TRACE)
  set(${flag} 0)
endforeach()
foreach(flag HAVE_FENV_H HAVE_STDBOOL_H HAVE_STDINT_H HAVE_LRINT WITH_CR32 WITH_CR64 WITH_VR32
             WITH_HI_PREC_CLOCK)
  set(${flag} 1)
endforeach()
configure_file(${ORVO_SOXR_SOURCE}/soxr-config.h.in
               ${CMAKE_CURRENT_BINARY_DIR}/soxr-config/soxr-config.h)

set(_orvo_soxr_sources soxr data-io dbesi0 filter fft4g64 cr cr32 fft4g32 cr64 vr32)
list(TRANSFORM _orvo_soxr_sources PREPEND ${ORVO_SOXR_SOURCE}/src/)
list(TRANSFORM _orvo_soxr_sources APPEND .c)
add_library(soxr_static STATIC ${_orvo_soxr_sources})
target_include_directories(soxr_static SYSTEM PUBLIC ${ORVO_SOXR_SOURCE}/src
                           PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/soxr-config)
target_compile_definitions(soxr_static PRIVATE SOXR_LIB)
# Foreign code: its own warnings are not ours to fix.
target_compile_options(soxr_static PRIVATE -w)
set_target_properties(soxr_static PROPERTIES POSITION_INDEPENDENT_CODE OFF)
