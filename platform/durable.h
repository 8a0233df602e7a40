// Putting a finished file in place so that it appears whole or not at all:
// the writer fills a temporary file in the target's folder, flushes it to the
// disk, then renames it over the target name and flushes the folder. A reader
// of the folder sees the old entry or the new file, never a part, and a power
// cut after the rename keeps the new file.
//
// Any thread. Each returns 0, or -1 with the system's code in
// LastSystemError() (file.h).
#pragma once

// Flushes the file's data and size to the disk (fsync; FlushFileBuffers).
[[nodiscard]] int FlushFileToDisk(const char* path);
// Renames from over to in one step, replacing whatever entry has that name (a
// file, a link, a FIFO: the entry is replaced, never written through; a folder
// is refused), then flushes the folder of to, so the new entry survives a
// power cut. from and to are in one folder.
[[nodiscard]] int ReplaceWithFlushed(const char* from, const char* to);
