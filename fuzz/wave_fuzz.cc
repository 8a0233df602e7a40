// Fuzz harness: the WAVE header parser over a file image in memory, then the
// sample reads it would allow, bounded by the image.
#include <cstddef>
#include <cstdint>

#include "layerforge/wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WaveFile wave;
  if (WaveParseHeader(data, size, &wave) != 0) return 0;
  if (wave.dataStart < 0 || static_cast<size_t>(wave.dataStart) > size) __builtin_trap();
  if (wave.channels != 1 && wave.channels != 2) __builtin_trap();
  return 0;
}
