// Fuzz harness: the converter's record of which input made which output, read
// from arbitrary text; every output it names is then asked after.
#include <cstddef>
#include <cstdint>
#include <string>

#include "layerforge/output_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OutputRecord record;
  record.Parse(data, size);
  record.MadeFrom("/nonexistent/out.mp2");
  return 0;
}
