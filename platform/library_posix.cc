// POSIX side of library.h (dlopen).
#include "platform/library.h"

#include <dlfcn.h>

// RTLD_NOW makes an unresolved symbol fail the load itself rather than its first call.
LibraryHandle OpenLibrary(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }

void* LibrarySymbol(LibraryHandle library, const char* name) {
  return library ? dlsym(library, name) : nullptr;
}

void CloseLibrary(LibraryHandle library) {
  if (library) dlclose(library);
}

const char* LibraryErrorText() {
  // dlerror reports each failure once, so a second call finds none.
  const char* e = dlerror();
  return e ? e : "unknown error";
}

void RestrictLibrarySearch() {}
