// What makes a file the same file: its identity (device and file id) with its
// size and modification time. The converter compares these to decide whether
// a file stood still, whether it is still the file it took, and to key its
// marks; a rewrite changes size or time, a replacement changes the identity.
//
// Any thread.
#pragma once

#include <cstddef>
#include <cstdint>

struct FileIdentity {
  uint64_t device = 0;     // device (Linux) or volume serial number (Windows)
  uint64_t fileId = 0;     // inode (Linux) or file index (Windows)
  long long size = 0;      // bytes
  long long modified = 0;  // last write, in the system's finest unit
  bool operator==(const FileIdentity&) const = default;
  bool SameFile(const FileIdentity& o) const { return device == o.device && fileId == o.fileId; }
};

// The modification time of an identity in nanoseconds since 1970-01-01 00:00
// UTC, the unit of WallClockNanoseconds (clock.h).
long long FileModifiedNanoseconds(const FileIdentity& identity);

// The identity of the regular file at path; a link is not followed (a link,
// folder, FIFO or device has none). 0, or -1 when the path names no regular
// file or cannot be examined.
int GetFileIdentity(const char* path, FileIdentity* out);

// True when two names in one folder name the same directory entry on this
// system: byte for byte on Linux, ASCII case folded on Windows.
bool SameEntryName(const char* a, const char* b);

// The volume and file id of what path names, links followed; folders too.
// 0, or -1 when nothing can be found under that name.
int GetFollowedId(const char* path, uint64_t* device, uint64_t* fileId);

// True when path, links followed, names something that is not a regular file:
// a folder, a device, a FIFO or socket. False for a regular file or nothing.
bool IsNonFileEntry(const char* path);

// Whether two paths name the same file, links followed. Where both exist: by
// the file's identity on its volume (hard links, different spellings of one
// path). Where neither exists: by the folder each would be created in (its
// identity where it exists, its text otherwise) and the entry name
// (SameEntryName), so "out.csv" and "./out.csv" are one file before either is
// written. Where only one exists they are different files.
// 1: the same file; 0: different files.
int SameFile(const char* a, const char* b);

// Splits path at its last separator ('/' and, on Windows, '\\'): the folder
// ("." when there is none, "/" for the root) and the entry name.
void SplitFolderAndName(const char* path, char* folder, size_t folderCapacity, const char** name);
