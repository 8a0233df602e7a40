// POSIX side of file_identity.h: lstat's device, inode, size and mtime.
#include <sys/stat.h>

#include <cstring>

#include "platform/file_identity.h"

int GetFileIdentity(const char* path, FileIdentity* out) {
  struct stat st;
  if (lstat(path, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  out->device = static_cast<uint64_t>(st.st_dev);
  out->fileId = static_cast<uint64_t>(st.st_ino);
  out->size = static_cast<long long>(st.st_size);
  out->modified = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return 0;
}

long long FileModifiedNanoseconds(const FileIdentity& identity) { return identity.modified; }

bool SameEntryName(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

int SameFile(const char* a, const char* b) {
  struct stat sa, sb;
  if (stat(a, &sa) == 0 && stat(b, &sb) == 0) {
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino ? 1 : 0;
  }
  return std::strcmp(a, b) == 0 ? 1 : 0;
}
