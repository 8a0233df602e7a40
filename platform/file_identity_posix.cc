// POSIX side of file_identity.h: device and inode numbers.
#include "platform/file_identity.h"

#include <sys/stat.h>

#include <cstring>

int SameFile(const char* a, const char* b) {
  struct stat sa, sb;
  if (stat(a, &sa) == 0 && stat(b, &sb) == 0) {
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino ? 1 : 0;
  }
  return std::strcmp(a, b) == 0 ? 1 : 0;
}
