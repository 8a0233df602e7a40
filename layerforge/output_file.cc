// Partial output names and putting a finished output in place; see
// output_file.h.
#include "layerforge/output_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/text_util.h"
#include "platform/durable.h"
#include "platform/file.h"
#include "platform/process.h"

namespace {

constexpr char kPartialPrefix[] = ".lfpart-";
constexpr size_t kHashDigits = 16;

// FNV-1a over the name's bytes: tells apart two long names that share their
// first characters.
uint64_t NameHash(const std::string& name) {
  uint64_t hash = 14695981039346656037ULL;
  for (unsigned char c : name) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  return hash;
}

// A short form of name: its hash and its leading plain characters (ASCII, so
// no character of any code page is cut in two), at most room bytes.
std::string ShortName(const std::string& name, size_t room) {
  char hash[kHashDigits + 2];
  std::snprintf(hash, sizeof hash, "%016llx-", static_cast<unsigned long long>(NameHash(name)));
  std::string shortName = hash;
  for (unsigned char c : name) {
    if (shortName.size() >= room || c >= 0x80) break;
    shortName += static_cast<char>(c);
  }
  return shortName;
}

}  // namespace

bool IsPartialOutputName(const char* name) {
  return std::strncmp(name, kPartialPrefix, sizeof kPartialPrefix - 1) == 0;
}

bool MakePartialOutputPath(char* out, size_t capacity, const char* outPath) {
  std::string path = outPath;
  size_t cut = path.find_last_of("/\\");
  size_t nameAt = cut == std::string::npos ? 0 : cut + 1;
  std::string folder = path.substr(0, nameAt);
  std::string name = path.substr(nameAt);
  std::string prefix = kPartialPrefix + std::to_string(CurrentProcessId()) + "-";
  size_t room = kMaxFileNameBytes - prefix.size();
  if (folder.size() + prefix.size() + room >= capacity) {
    if (capacity <= folder.size() + prefix.size() + 1) return false;
    room = capacity - 1 - folder.size() - prefix.size();
  }
  if (name.size() > room) {
    if (room < kHashDigits + 1) return false;
    name = ShortName(name, room);
  }
  std::string partial = folder + prefix + name;
  if (partial.size() >= capacity) return false;
  CopyText(out, capacity, partial.c_str());
  return true;
}

int PutOutputInPlace(const char* partial, const char* outPath, int* error) {
  if (FlushFileToDisk(partial) == 0 && ReplaceWithFlushed(partial, outPath) == 0) return 0;
  if (error) *error = LastSystemError();
  DeletePath(partial);
  return -1;
}
