// Fuzz harness: the converter's mark state parser over arbitrary text, then
// the text of what it read must read back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "layerforge/marks_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MarkTable marks;
  ParseMarks(data, size, &marks);
  std::string text = FormatMarks(marks);
  MarkTable back;
  ParseMarks(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &back);
  if (back.size() != marks.size()) __builtin_trap();
  for (const auto& [key, mark] : marks) {
    auto it = back.find(key);
    if (it == back.end() || it->second.path != mark.path || it->second.size != mark.size ||
        it->second.modified != mark.modified)
      __builtin_trap();
  }
  return 0;
}
