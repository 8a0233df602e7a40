// A program planted under a system program's name (notepad.exe) beside a
// program or in its current folder: if it is ever started, it leaves the file
// "<its own path>.ran" behind, which the test looks for.
#include <windows.h>

#include <cstdio>

int main() {
  char self[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
  if (n == 0 || n >= sizeof self) return 1;
  char marker[MAX_PATH + 8];
  std::snprintf(marker, sizeof marker, "%s.ran", self);
  HANDLE h = CreateFileA(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return 1;
  CloseHandle(h);
  return 0;
}
