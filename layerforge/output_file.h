// Outputs appear whole or not at all: the encoder writes a partial file in the
// output folder, named ".lfpart-<process id>-<output name>", which the watcher
// never takes as input (a name that would pass the file system's 255 bytes, or
// a path that would pass the buffer, becomes ".lfpart-<process id>-<hash of
// the name>-<its first characters>"); once the encoder has closed it, it is
// flushed to the disk and renamed over the output name (whatever entry had that name, a link
// or a FIFO included, is replaced, never written through), and the folder is
// flushed. Only then may the original be deleted.
//
// Any thread.
#pragma once

#include <cstddef>

// True for a name the partial files of this or another converter have.
bool IsPartialOutputName(const char* name);
// The longest file name (bytes) that the converter creates.
constexpr size_t kMaxFileNameBytes = 255;
// The partial file's path for outPath (same folder), its name within
// kMaxFileNameBytes and the path within capacity (the NUL included). False
// only when the folder's path leaves no room for the shortest partial name.

bool MakePartialOutputPath(char* out, size_t capacity, const char* outPath);
// Flushes partial to the disk, renames it over outPath and flushes the folder.
// 0; -1 with partial deleted (the old output, if any, stays as it was) and the
// system's code of the failure in *error (may be nullptr).
int PutOutputInPlace(const char* partial, const char* outPath, int* error = nullptr);
