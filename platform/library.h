// Shared libraries loaded by name at run time.
#pragma once

using LibraryHandle = void*;

// Loads the library; nullptr on failure (LibraryErrorText says why).
LibraryHandle OpenLibrary(const char* path);
// Address of an exported entry point, or nullptr.
void* LibrarySymbol(LibraryHandle library, const char* name);
void CloseLibrary(LibraryHandle library);
// The loader's text for the last failure of this thread.
const char* LibraryErrorText();
