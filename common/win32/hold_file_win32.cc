// Test helper: holds a file open without sharing for a while, as a virus
// scanner or a second program would. Usage: hold_file_win32 PATH MS. Once the
// file is held, "PATH.held" appears; after MS milliseconds the file is let go.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int i = 0; i < 1000 && h == INVALID_HANDLE_VALUE; ++i) {
    h = CreateFileA(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                    nullptr);
    if (h == INVALID_HANDLE_VALUE) Sleep(10);
  }
  if (h == INVALID_HANDLE_VALUE) return 1;
  char marker[MAX_PATH + 8];
  std::snprintf(marker, sizeof marker, "%s.held", argv[1]);
  HANDLE m = CreateFileA(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (m != INVALID_HANDLE_VALUE) CloseHandle(m);
  Sleep(static_cast<DWORD>(std::atoi(argv[2])));
  CloseHandle(h);
  return 0;
}
