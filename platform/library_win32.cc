// Windows side of library.h: LoadLibraryExA, GetProcAddress, FreeLibrary. A
// library that cannot be loaded never brings up the system's error box, and a
// bare name is never handed to the loader's search: anyone who can write to the
// current folder or to a folder on PATH could otherwise put code into ours.
#include "platform/library.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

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

// The search flags of SetDefaultDllDirectories, spelled out for headers that
// predate them.
constexpr DWORD kSearchApplicationDir = 0x00000200;  // LOAD_LIBRARY_SEARCH_APPLICATION_DIR
constexpr DWORD kSearchSystem32 = 0x00000800;        // LOAD_LIBRARY_SEARCH_SYSTEM32

using SetDefaultDllDirectoriesCall = BOOL(WINAPI*)(DWORD);

// True when path names a library by a path, not by a bare name for the
// loader's search.
bool IsLibraryPath(const char* path) {
  return std::strchr(path, '\\') != nullptr || std::strchr(path, '/') != nullptr;
}

}  // namespace

void RestrictLibrarySearch() {
  // Looked up by name: the call is missing on systems without the loader update.
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  FARPROC entry = kernel != nullptr ? GetProcAddress(kernel, "SetDefaultDllDirectories") : nullptr;
  if (entry != nullptr) {
    SetDefaultDllDirectoriesCall setDefault;
    static_assert(sizeof setDefault == sizeof entry, "entry point sizes");
    std::memcpy(&setDefault, &entry, sizeof setDefault);
    setDefault(kSearchApplicationDir | kSearchSystem32);
  }
  // An empty folder removes the current folder from the search.
  SetDllDirectoryA("");
}

LibraryHandle OpenLibrary(const char* path) {
  if (!IsLibraryPath(path)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    KeepLibraryError("not a path, not searched for:", path);
    return nullptr;
  }
  DWORD oldMode = 0;
  BOOL quiet = SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
  HMODULE module = LoadLibraryExA(path, nullptr, 0);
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
