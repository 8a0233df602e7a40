// What makes a file the same file: its identity (device and file id) with its
// size and modification time. The converter compares these to decide whether
// a file stood still, whether it is still the file it took, and to key its
// marks; a rewrite changes size or time, a replacement changes the identity.
//
// Any thread.
#pragma once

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

// Whether two paths name the same file, links followed: by the file's identity
// on its volume where both exist (hard links, different spellings of one
// path), by name otherwise (byte for byte on Linux, letter case ignored on
// Windows). 1: the same file; 0: different files.
int SameFile(const char* a, const char* b);
