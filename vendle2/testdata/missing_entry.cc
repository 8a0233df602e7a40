// A stand-in encoder library that exports four of the five entry points (no
// "beCloseStream"): the converter must refuse it.
#include <cstring>

#include "vendle2/encoder_interface.h"

extern "C" {

VENDLE_API uint32_t beInitStream(const uint8_t*, uint32_t*, uint32_t*, uint32_t*) { return VENDLE_ENGINE_FAILED; }
VENDLE_API uint32_t beEncodeChunk(uint32_t, uint32_t, const int16_t*, uint8_t*, uint32_t* produced) {
  *produced = 0;
  return VENDLE_ENGINE_FAILED;
}
VENDLE_API uint32_t beDeinitStream(uint32_t, uint8_t*, uint32_t* produced) {
  *produced = 0;
  return VENDLE_ENGINE_FAILED;
}
VENDLE_API void beVersion(uint8_t* record) { std::memset(record, 0, VENDLE_VERSION_SIZE); }

}  // extern "C"
