// POSIX side of archive_attribute.h: Linux files have no archive attribute.
#include <unistd.h>

#include <cstdio>

#include "platform/archive_attribute.h"

bool SystemHasArchiveAttribute() { return false; }

bool ArchiveAttributeSet(const char*) { return false; }

bool ClearArchiveAttribute(const char*) { return false; }

int SetArchiveAttribute(const char*) { return -1; }

// An absolute path is copied as it stands, and a relative one is joined to the working folder
// without resolving "." or "..". snprintf reports the full length, so n >= size means the name was
// cut and gives false.
bool FullPathName(const char* path, char* out, size_t size) {
  if (path[0] == '/') {
    int n = std::snprintf(out, size, "%s", path);
    return n >= 0 && static_cast<size_t>(n) < size;
  }
  char folder[4096];
  if (getcwd(folder, sizeof folder) == nullptr) return false;
  int n = std::snprintf(out, size, "%s/%s", folder, path);
  return n >= 0 && static_cast<size_t>(n) < size;
}
