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

// Called first thing at start-up: on Windows the loader then looks for
// libraries (and their dependencies) only in the system folder and the
// program's own folder, never in the current folder or on PATH. Systems that
// lack the call (before Windows 7 with its loader update) still drop the
// current folder. Nothing to do elsewhere.
void RestrictLibrarySearch();
