// Windows side of durable.h: FlushFileBuffers through a handle opened for
// writing, MoveFileEx replacing the target with write-through (the call
// returns once the rename is on the disk).
#include <windows.h>

#include "platform/durable.h"
#include "platform/error_win32.h"

int FlushFileToDisk(const char* path) {
  HANDLE h = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return KeepLastError();
  BOOL ok = FlushFileBuffers(h);
  if (!ok) KeepLastError();
  CloseHandle(h);
  return ok ? 0 : -1;
}

int ReplaceWithFlushed(const char* from, const char* to) {
  DWORD attributes = GetFileAttributesA(to);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return KeepSystemError(ERROR_DIRECTORY);
  }
  if (!MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return KeepLastError();
  return 0;
}
