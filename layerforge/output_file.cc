// Partial output names and putting a finished output in place; see
// output_file.h.
#include "layerforge/output_file.h"

#include <cstring>
#include <string>

#include "common/text_util.h"
#include "platform/durable.h"
#include "platform/file.h"
#include "platform/process.h"

namespace {
constexpr char kPartialPrefix[] = ".lfpart-";
}  // namespace

bool IsPartialOutputName(const char* name) {
  return std::strncmp(name, kPartialPrefix, sizeof kPartialPrefix - 1) == 0;
}

bool MakePartialOutputPath(char* out, size_t capacity, const char* outPath) {
  std::string path = outPath;
  size_t cut = path.find_last_of("/\\");
  size_t nameAt = cut == std::string::npos ? 0 : cut + 1;
  std::string partial = path.substr(0, nameAt) + kPartialPrefix +
                        std::to_string(CurrentProcessId()) + "-" + path.substr(nameAt);
  if (partial.size() >= capacity) return false;
  CopyText(out, capacity, partial.c_str());
  return true;
}

int PutOutputInPlace(const char* partial, const char* outPath) {
  if (FlushFileToDisk(partial) == 0 && ReplaceWithFlushed(partial, outPath) == 0) return 0;
  DeletePath(partial);
  return -1;
}
