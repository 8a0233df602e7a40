// The archive attribute: Windows sets it on every write, copy or replacement
// of a file, and a program that has taken the file clears it. Linux files have
// none; there every call below answers "no attribute". The converter's marks
// (layerforge/archive_mark.h) are built on this.
//
// Any thread.
#pragma once

#include <cstddef>

// True where files have an archive attribute (Windows).
bool SystemHasArchiveAttribute();
// True when path names a file (not a folder) whose archive attribute is set.
bool ArchiveAttributeSet(const char* path);
// Clears the file's attributes (to none); true when the archive attribute then
// reads as clear. On false the system's error is kept (LastSystemError).
bool ClearArchiveAttribute(const char* path);
// Sets the archive attribute again. 0, or the system's error as a negative
// number (KeepLastError); -1 where there is no attribute.
int SetArchiveAttribute(const char* path);

// The full name of path in out (size bytes): Windows completes it from the
// working folder and drive, Linux puts the working folder in front of a
// relative name. False when it cannot be told or does not fit.
bool FullPathName(const char* path, char* out, size_t size);
