// Windows side of archive.h: the mark is the file's own archive attribute,
// which the system sets on every write, copy or replacement.
#include <windows.h>

#include "platform/archive.h"
#include "platform/error_win32.h"

bool SystemIsArchiveSet(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
         (attributes & FILE_ATTRIBUTE_ARCHIVE) != 0;
}

int SystemClearArchive(const char* path) {
  if (!SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL)) return KeepLastError();
  return 0;
}
