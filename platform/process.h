// Starting other programs, detached: never through a shell, never waited for.
#pragma once

#include <cstddef>

// Starts program (looked up on the search path when it holds no separator)
// with the given arguments (argv-style, NULL-terminated, program name not
// included). Returns 0 when the program was started, -1 otherwise.
int StartDetached(const char* program, const char* const* args);

// The full path of a program that comes with the system, never one found on
// the search path: on Windows name (".exe" added when it has no extension) in
// the Windows folder, else in the system folder. 0, or -1 when there is none
// (always on other systems).
int SystemProgramPath(const char* name, char* out, size_t capacity);

// Opens a document in the desktop's viewer (xdg-open on Linux), path passed
// as one argument. Returns 0 or -1.
int OpenInViewer(const char* path);

// Gives up the rest of the time slice.
void YieldThread();
void SleepMilliseconds(unsigned ms);
// Identifier of the running process.
int CurrentProcessId();
