// Outputs appear whole or not at all: the encoder writes a partial file in the
// output folder, named ".lfpart-<process id>-<output name>", which the watcher
// never takes as input; once the encoder has closed it, it is flushed to the
// disk and renamed over the output name (whatever entry had that name, a link
// or a FIFO included, is replaced, never written through), and the folder is
// flushed. Only then may the original be deleted.
//
// Any thread.
#pragma once

#include <cstddef>

// True for a name the partial files of this or another converter have.
bool IsPartialOutputName(const char* name);
// The partial file's path for outPath (same folder). False when it does not
// fit capacity.
bool MakePartialOutputPath(char* out, size_t capacity, const char* outPath);
// Flushes partial to the disk, renames it over outPath and flushes the folder.
// 0; -1 with partial deleted (the old output, if any, stays as it was).
int PutOutputInPlace(const char* partial, const char* outPath);
