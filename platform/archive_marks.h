// The mark store: the archive attribute's equivalent on systems without one.
//
// For every file the watcher has attempted, the store keeps the file's identity
// at that moment (file id, size, modification time). A file is new while it has
// no mark or its identity differs from the mark, so writing, copying over or
// replacing the file makes it new again. The marks live in one state file that
// several processes may share: every change is a read-modify-write under the
// state file's lock, written to a temporary file and renamed over the old one;
// marks of files that no longer exist are dropped on each change.
//
// The file system is an interface so that tests can run the logic over a fake.
// A MarkStore is not thread-safe; archive_posix.cc guards its one store.
//
// State file, text, one line per mark after a header line:
//   "Layerforge marks 1"
//   <file id> <size> <modified> <path>
// numbers in decimal, the path to the end of the line with '\' written as "\\",
// a line feed as "\n" and a carriage return as "\r". Lines that do not parse are
// skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

struct FileStamp {
  uint64_t fileId = 0;
  long long size = 0;
  long long modified = 0;  // nanoseconds since the system's epoch
  bool operator==(const FileStamp&) const = default;
};

using MarkTable = std::map<std::string, FileStamp>;

class MarkFileSystem {
 public:
  virtual ~MarkFileSystem() = default;
  // The identity of a regular file (a link is followed); false when the path
  // cannot be examined (gone) or is not a regular file.
  virtual bool Stamp(const char* path, FileStamp* out) = 0;
  // The state file's own identity, to notice other processes' changes; false
  // when there is no state file.
  virtual bool StateStamp(FileStamp* out) = 0;
  // The whole state file; false when it cannot be read (no marks yet).
  virtual bool ReadState(std::string* text) = 0;
  // Replaces the state file by text in one step (temporary file, flush,
  // rename). 0, or -1 with the old state file left whole.
  virtual int WriteState(const std::string& text) = 0;
  // The lock between processes around a read-modify-write. LockState returns
  // 0 or -1 (then the change goes ahead unlocked).
  virtual int LockState() = 0;
  virtual void UnlockState() = 0;
};

// Parses the state text into marks (cleared first); never reads outside
// data[0..size). Returns the number of marks read.
size_t ParseMarks(const uint8_t* data, size_t size, MarkTable* marks);
// The state text for marks.
std::string FormatMarks(const MarkTable& marks);

class MarkStore {
 public:
  explicit MarkStore(MarkFileSystem* fs) : fs_(fs) {}

  // True when the file exists and has no mark or a different identity.
  bool IsNew(const char* path);
  // Records the file's present identity as its mark, drops the marks of files
  // that are gone and writes the state. 0; -1 when the file cannot be examined
  // (its mark is dropped) or the state cannot be written.
  int Clear(const char* path);
  // Marks known after the last read or change (tests).
  size_t Count() const { return marks_.size(); }

 private:
  // Rereads the state file when its identity changed since the last read.
  void Refresh();
  void Reload();

  MarkFileSystem* fs_;
  MarkTable marks_;
  bool haveState_ = false;  // stateStamp_ describes the state file read last
  FileStamp stateStamp_;
};
