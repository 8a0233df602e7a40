// The "new file" mark that the converter's watcher relies on: a file is taken
// while its mark is set. After a conversion the watcher clears the mark as of
// the moment it took the file (its identity, size and time then), so any
// write, copy or replacement since then leaves it set.
//
// On Windows the mark is the file's archive attribute (platform/
// archive_attribute.h), and clearing it sets the file's attributes to none.
// Linux files have no such attribute: there the mark store of marks_store.h
// keeps, per file identity (device and inode), the size and modification time
// it had when taken, in the state file "Layerforge.marks" of the home folder;
// a file is new while it has no mark or its size or time differ.
//
// Any thread may call these; calls are serialised inside.
#pragma once

#include "platform/file_identity.h"

// True when the file at path is new (its archive mark is set).
bool IsArchiveSet(const char* path);
// Clears the mark of the file at path as of now. 0, or -1 when the file cannot
// be examined or the mark cannot be stored.
int ClearArchive(const char* path);
// Clears the mark of the file at path as of taken, the identity it had when it
// was taken: if it has changed since, it stays (or becomes) new. 0, or -1 when
// the mark cannot be stored; the mark then holds in memory for this run.
int ClearArchiveAs(const char* path, const FileIdentity& taken);
// Sets the mark again (a claimed file given back unconverted). 0 or -1.
int SetArchive(const char* path, const FileIdentity& taken);
// Puts the marks changed since the last call on the disk; once per pass. 0 or -1.
int FlushArchiveMarks();

// Where the system's mark cannot be cleared for a file (Windows: a read-only
// share, Wine), the mark store takes over for that file and says so once per
// file and run through Notice (ui_hooks.h).

// The system's own mark, behind the calls above: the attribute and the store,
// as described at the top.
bool SystemIsArchiveSet(const char* path);
int SystemClearArchive(const char* path);
int SystemClearArchiveAs(const char* path, const FileIdentity& taken);
int SystemSetArchive(const char* path, const FileIdentity& taken);
int SystemFlushArchiveMarks();
