// The home folder: where configuration files, the crash log, the converter's
// marks and temporary files live.
//
// It is the folder of the running executable, unless the environment variable
// ORVO_HOME names another. On Linux, when the executable's folder cannot be
// written (an installed program), it is $XDG_CONFIG_HOME/orvo (by default
// ~/.config/orvo), created on first use.
#pragma once

// The folder of the running executable (no trailing separator).
const char* ExecutableFolder();
// The home folder as described above, computed once and cached.
const char* HomeFolder();
// Tests and front ends may name the home folder outright; nullptr recomputes.
void SetHomeFolder(const char* folder);
// The separator between folder and name: '/' on Linux, '\\' on Windows.
char PathSeparator();
