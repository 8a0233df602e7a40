// POSIX side of file_identity.h: lstat's device, inode, size and mtime.
#include <sys/stat.h>

#include <cstring>

#include "platform/file_identity.h"

// lstat examines a link itself rather than its target, so a symbolic link fails S_ISREG and
// returns -1, as does a missing path.
int GetFileIdentity(const char* path, FileIdentity* out) {
  struct stat st;
  if (lstat(path, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  out->device = static_cast<uint64_t>(st.st_dev);
  out->fileId = static_cast<uint64_t>(st.st_ino);
  out->size = static_cast<long long>(st.st_size);
  // Seconds and nanoseconds become one count in nanoseconds: 5 s and 250 ns give 5000000250.
  out->modified = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return 0;
}

// The value is already in nanoseconds since 1970.
long long FileModifiedNanoseconds(const FileIdentity& identity) { return identity.modified; }

bool SameEntryName(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Unlike GetFileIdentity, stat follows links and accepts any kind of entry.
int GetFollowedId(const char* path, uint64_t* device, uint64_t* fileId) {
  struct stat st;
  if (stat(path, &st) != 0) return -1;
  *device = static_cast<uint64_t>(st.st_dev);
  *fileId = static_cast<uint64_t>(st.st_ino);
  return 0;
}

// A path that stat cannot examine gives false.
bool IsNonFileEntry(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && !S_ISREG(st.st_mode);
}
