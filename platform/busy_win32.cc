// Windows side of busy.h: a file is being written when it cannot be opened for
// reading while others may only read it (a sharing violation), which is the
// case while another program holds it open for writing.
#include <windows.h>

#include "platform/busy.h"
#include "platform/file.h"

WriterState CheckWriter(const char* path, int* error) {
  if (error) *error = 0;
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION)
      return WriterState::kWriting;
    if (error) *error = static_cast<int>(code);
    return WriterState::kCannotOpen;
  }
  CloseHandle(h);
  return WriterState::kNone;
}

bool IsFileBusy(const char* path) {
  WriterState state = CheckWriter(path, nullptr);
  return state == WriterState::kWriting || state == WriterState::kCannotOpen;
}

