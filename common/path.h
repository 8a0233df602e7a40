// Paths as the family's programs hold them: at most 259 characters in a
// buffer of kPathSize, a folder and a name joined with the system's separator.
// Pure functions; any thread.
#pragma once

#include <cstddef>

constexpr size_t kPathSize = 260;

// folder + separator + name into destination[capacity] (normally kPathSize),
// cut to fit. On Windows a 3-character folder (a drive root) loses its third
// character.
char* JoinPath(char* destination, size_t capacity, const char* folder, const char* name);
