// Fuzz harness: the input probe over a file image in memory.
#include <cstddef>
#include <cstdint>

#include "layerforge/probe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StreamInfo info;
  int result = ProbeInputBytes(data, size, &info);
  if (result == 0 && info.layer != 0 && (info.header >> 24) != 0xFF) __builtin_trap();
  return 0;
}
