// The system-independent part of file_identity.h: when two paths name one
// file.
#include <cstring>
#include <string>

#include "platform/file_identity.h"

namespace {

bool IsSeparator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

}  // namespace

// Splits at the last separator: name points into path just after it, and folder gets what comes
// before it, or "." when there is none. folder is cut to folderCapacity-1 bytes, so "a/b/c" gives
// "a/b" and "c", and "/c" gives "/" and "c".
void SplitFolderAndName(const char* path, char* folder, size_t folderCapacity, const char** name) {
  size_t length = std::strlen(path);
  size_t cut = length;
  while (cut > 0 && !IsSeparator(path[cut - 1])) --cut;
  *name = path + cut;
  std::string f;
  if (cut == 0) {
    f = ".";
  } else {
    f.assign(path, cut - 1);
    if (f.empty()) f.assign(path, 1);  // the root
#ifdef _WIN32
    // Keeps the separator after a drive letter, so "C:\x" yields the root "C:\" rather than "C:",
    // which names the drive's current folder.
    if (f.size() == 2 && f[1] == ':') f.push_back(path[cut - 1]);  // "C:\"
#endif
  }
  if (folderCapacity == 0) return;
  size_t n = f.size() < folderCapacity - 1 ? f.size() : folderCapacity - 1;
  std::memcpy(folder, f.data(), n);
  folder[n] = '\0';
}

int SameFile(const char* a, const char* b) {
  uint64_t deviceA = 0, idA = 0, deviceB = 0, idB = 0;
  bool hasA = GetFollowedId(a, &deviceA, &idA) == 0;
  bool hasB = GetFollowedId(b, &deviceB, &idB) == 0;
  if (hasA && hasB) return deviceA == deviceB && idA == idB ? 1 : 0;
  // A path that exists and one that does not cannot be one file.
  if (hasA != hasB) return 0;
  // Neither exists yet: the same entry name in the same folder.
  std::string folderA(std::strlen(a) + 2, '\0'), folderB(std::strlen(b) + 2, '\0');
  const char* nameA = nullptr;
  const char* nameB = nullptr;
  SplitFolderAndName(a, folderA.data(), folderA.size(), &nameA);
  SplitFolderAndName(b, folderB.data(), folderB.size(), &nameB);
  if (!SameEntryName(nameA, nameB)) return 0;
  // The folders are compared by identity when both exist and by text when neither does. One
  // existing and one missing gives 0.
  bool hasFolderA = GetFollowedId(folderA.c_str(), &deviceA, &idA) == 0;
  bool hasFolderB = GetFollowedId(folderB.c_str(), &deviceB, &idB) == 0;
  if (hasFolderA && hasFolderB) return deviceA == deviceB && idA == idB ? 1 : 0;
  if (hasFolderA != hasFolderB) return 0;
  return SameEntryName(folderA.c_str(), folderB.c_str()) ? 1 : 0;
}
