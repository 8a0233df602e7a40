// The home folder: where configuration files, the crash log, the converter's
// marks and temporary files live.
//
// It is the folder named by the environment variable ORVO_HOME when that is
// set. Otherwise, on Windows, it is the folder of the running executable. On
// Linux it is the executable's folder only when that folder is the program's
// own (portable use: see IsOwnProgramFolder); an installed program uses
// $XDG_CONFIG_HOME/orvo (by default ~/.config/orvo) of the user running it,
// root included, created on first use.
#pragma once

// The folder of the running executable (no trailing separator).
const char* ExecutableFolder();
// The home folder as described above, computed once and cached.
const char* HomeFolder();
// Tests and front ends may name the home folder outright; nullptr recomputes.
void SetHomeFolder(const char* folder);
#if !defined(_WIN32)
// Whether folder (an absolute path) may serve as the home of a program that
// lives in it: it is a folder owned and writable by the user running the
// program, and not a system folder (/bin, /sbin, /usr and below, /lib, /etc,
// /var), which root owns and may write but which many programs share.
bool IsOwnProgramFolder(const char* folder);
#endif

// The separator between folder and name: '/' on Linux, '\\' on Windows.
char PathSeparator();
