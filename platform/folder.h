// Folder listing. Entries come in the system's order, without "." and "..".
#pragma once

#include <cstdint>
#include <vector>

struct FolderEntry {
  char name[260];          // name only, NUL-terminated, cut to fit
  bool isDirectory;
  bool isLink;             // a symbolic link (Linux) or reparse point (Windows)
  long long size;          // bytes
  long long modified;      // modification time, nanoseconds since an epoch of the system
  uint64_t fileId;         // inode number or the Windows file index; 0 if unknown
  bool archive;            // Windows archive attribute; false on Linux (archive_attribute.h)
};

// Lists folder into entries (cleared first). Returns 0, or -1 when the folder
// cannot be read.
int ListFolder(const char* folder, std::vector<FolderEntry>* entries);
