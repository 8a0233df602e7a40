// Windows side of library.h: LoadLibraryA, GetProcAddress, FreeLibrary. A
// library that cannot be loaded never brings up the system's error box.
#include "platform/library.h"

#include <windows.h>

#include <cstdio>

#include "platform/file.h"

namespace {

thread_local char g_errorText[512] = "no error";

void KeepLibraryError(const char* what, const char* name) {
  DWORD code = GetLastError();
  char message[400];
  SystemErrorText(static_cast<int>(code), message, sizeof message);
  std::snprintf(g_errorText, sizeof g_errorText, "%s %s: %s (error %lu)", what, name, message,
                static_cast<unsigned long>(code));
  SetLastError(code);
}

}  // namespace

LibraryHandle OpenLibrary(const char* path) {
  DWORD oldMode = 0;
  BOOL quiet = SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
  HMODULE module = LoadLibraryA(path);
  DWORD code = GetLastError();
  if (quiet) SetThreadErrorMode(oldMode, nullptr);
  if (module == nullptr) {
    SetLastError(code);
    KeepLibraryError("cannot load", path);
  }
  return reinterpret_cast<LibraryHandle>(module);
}

void* LibrarySymbol(LibraryHandle library, const char* name) {
  if (library == nullptr) return nullptr;
  FARPROC entry = GetProcAddress(static_cast<HMODULE>(library), name);
  if (entry == nullptr) {
    KeepLibraryError("no entry point", name);
    return nullptr;
  }
  return reinterpret_cast<void*>(entry);
}

void CloseLibrary(LibraryHandle library) {
  if (library) FreeLibrary(static_cast<HMODULE>(library));
}

const char* LibraryErrorText() { return g_errorText; }
