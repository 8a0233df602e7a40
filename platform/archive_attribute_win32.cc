// Windows side of archive_attribute.h: the file's own archive attribute.
#include <windows.h>

#include "platform/archive_attribute.h"
#include "platform/error_win32.h"

bool SystemHasArchiveAttribute() { return true; }

// A path that cannot be read gives false, and so does a folder, whatever its archive bit.
bool ArchiveAttributeSet(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
         (attributes & FILE_ATTRIBUTE_ARCHIVE) != 0;
}

bool ClearArchiveAttribute(const char* path) {
  // FILE_ATTRIBUTE_NORMAL also removes every other attribute, such as read-only or hidden; the
  // attributes are then read back to confirm the archive bit is clear.
  if (!SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL)) {
    KeepLastError();
    return false;
  }
  return !ArchiveAttributeSet(path);
}

int SetArchiveAttribute(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return KeepLastError();
  // The existing attributes are kept and only the archive bit is added.
  if (!SetFileAttributesA(path, attributes | FILE_ATTRIBUTE_ARCHIVE)) return KeepLastError();
  return 0;
}

bool FullPathName(const char* path, char* out, size_t size) {
  // GetFullPathNameA takes a DWORD size. It returns the length without the terminator on success,
  // or the size it needs when the buffer is too small, so n < size means the name fit.
  if (size == 0 || size > MAXDWORD) return false;
  DWORD n = GetFullPathNameA(path, static_cast<DWORD>(size), out, nullptr);
  return n > 0 && n < size;
}
