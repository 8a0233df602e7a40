// The "new file" mark that the converter's watcher relies on: a file is taken
// while its mark is set, and the watcher clears the mark after every attempt;
// any later write, copy or replacement sets it again.
//
// On Windows the mark is the file's archive attribute, and clearing it sets the
// file's attributes to none. Linux files have no such attribute: there the mark
// store of archive_marks.h keeps, per file, its identity (inode, size and
// modification time) at the last attempt, in a state file in the home folder;
// a file is new while it has no mark or its identity differs.
//
// Any thread may call these; calls are serialised inside.
#pragma once

// True when the file at path is new (its archive mark is set).
bool IsArchiveSet(const char* path);
// Clears the mark of the file at path. 0, or -1 when the file cannot be
// examined or the mark cannot be stored.
int ClearArchive(const char* path);

// True when both paths name one existing file (the same file id on the same
// device), also through different spellings or links.
bool IsSameFile(const char* a, const char* b);

// Tests (and programs on file systems where the system's mark cannot work) may
// put their own mark in place. nullptr restores the system's.
class ArchiveMarker {
 public:
  virtual ~ArchiveMarker() = default;
  virtual bool IsSet(const char* path) = 0;
  virtual int Clear(const char* path) = 0;
};
void SetArchiveMarker(ArchiveMarker* marker);

// The system's own mark, behind IsArchiveSet and ClearArchive (one definition
// per system: archive_posix.cc, archive_win32.cc).
bool SystemIsArchiveSet(const char* path);
int SystemClearArchive(const char* path);
