// Starting other programs, detached: never through a shell, never waited for.
#pragma once

// Starts program (looked up on the search path when it holds no separator)
// with the given arguments (argv-style, NULL-terminated, program name not
// included). Returns 0 when the program was started, -1 otherwise.
int StartDetached(const char* program, const char* const* args);

// Opens a document in the desktop's viewer (xdg-open on Linux), path passed
// as one argument. Returns 0 or -1.
int OpenInViewer(const char* path);

// Gives up the rest of the time slice.
void YieldThread();
void SleepMilliseconds(unsigned ms);
// Identifier of the running process.
int CurrentProcessId();
