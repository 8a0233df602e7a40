// Windows side of IsFileBusy (file.h): a file is busy when it cannot be opened
// for reading while others may only read it, which is the case while another
// program holds it open for writing.
#include <windows.h>

#include "platform/busy.h"
#include "platform/file.h"

bool IsFileBusy(const char* path) {
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return true;
  CloseHandle(h);
  return false;
}

void SetFileLeasesUsable(bool) {}
