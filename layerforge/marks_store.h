// The mark store: the archive attribute's equivalent where the system has none
// (Linux) or where it cannot be cleared (a Windows caller may fall back to it).
//
// A mark belongs to a file, not to its name: it is keyed by the file's identity
// (device and file id) and holds the size and modification time the file had
// when it was taken, plus the path it was taken under (only to drop marks of
// files that are gone). A file is new while it has no mark or its size or time
// differ from the mark, so writing it again makes it new, and so does replacing
// it (a new identity); two spellings of one folder find the same marks.
//
// Use: IsNew(path) to test; Set(path, taken) with the identity taken when the
// file was claimed, before it is read, so a rewrite during the conversion
// leaves it new; Forget(path, taken) gives a claimed file back (new again).
// Flush() once per pass puts the appended lines on the disk.
//
// The marks live in one state file that several processes share. Setting a
// mark appends one line under the state file's lock (no rewrite of the whole
// file); a later line for the same identity wins. When the file has grown to
// hold many lines more than marks, it is rewritten once, compacted, without
// the marks of files that are gone, through a temporary file flushed to disk
// and renamed over the old one; a failure leaves the old file whole. A line cut
// short by a crash does not parse and is skipped.
//
// When the state file cannot be written (a full disk) or read, the marks stay
// in memory: a failed read never drops them, marks not yet written are kept
// and written with the next append that succeeds, so each file is still taken
// once per run. WriteFailed tells the caller, which logs it once.
//
// The file system is an interface so that tests run the logic over a fake. A
// MarkStore is not thread-safe; its owner guards it.
//
// State file, text, a header line, then one line per mark:
//   "Layerforge marks 2"
//   <device> <file id> <size> <modified> <path>
// numbers in decimal; size -1 (modified 0) forgets the mark of that identity.
// The path runs to the end of the line with '\' written as "\\", a line feed
// as "\n" and a carriage return as "\r". Only lines ending in a line feed count;
// lines that do not parse are skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "platform/file_identity.h"

struct Mark {
  long long size = 0;
  long long modified = 0;
  std::string path;  // the name it was taken under
};

using MarkKey = std::pair<uint64_t, uint64_t>;  // device, file id
using MarkTable = std::map<MarkKey, Mark>;

inline MarkKey KeyOf(const FileIdentity& id) { return {id.device, id.fileId}; }

class MarkFileSystem {
 public:
  virtual ~MarkFileSystem() = default;
  // The identity of the regular file at path; false when there is none.
  virtual bool Identify(const char* path, FileIdentity* out) = 0;
  // The state file's own identity, to notice other processes' changes; false
  // when there is no state file.
  virtual bool StateIdentity(FileIdentity* out) = 0;
  // The whole state file; false when it cannot be read (or does not exist).
  virtual bool ReadState(std::string* text) = 0;
  // Appends text at the end of the state file (created when missing). 0 or -1.
  virtual int AppendState(const std::string& text) = 0;
  // Replaces the state file by text in one step (temporary file, flush,
  // rename). 0, or -1 with the old state file left whole.
  virtual int WriteState(const std::string& text) = 0;
  // Flushes the state file to the disk. 0 or -1.
  virtual int SyncState() = 0;
  // The lock between processes around a read-modify-write. LockState returns
  // 0 or -1 (then the change goes ahead unlocked).
  virtual int LockState() = 0;
  virtual void UnlockState() = 0;
};

// Applies the state text's lines to marks (cleared first when fresh); never
// reads outside data[0..size). Returns the number of lines that parsed.
size_t ParseMarks(const uint8_t* data, size_t size, MarkTable* marks, bool fresh = true);
// The state text for marks, header included.
std::string FormatMarks(const MarkTable& marks);
// One line of the state text (taken.size -1: a forget line).
std::string FormatMarkLine(const FileIdentity& taken, const char* path);

class MarkStore {
 public:
  explicit MarkStore(MarkFileSystem* fs) : fs_(fs) {}

  // True when path names a regular file that has no mark or whose size or
  // time differ from its mark.
  bool IsNew(const char* path);
  bool IsNew(const FileIdentity& now);
  // Records taken (the file's identity when it was claimed) as the mark of the
  // file at path. 0; -1 when the state could not be written (the mark is kept
  // in memory all the same).
  int Set(const char* path, const FileIdentity& taken);
  // Drops the mark of that identity (the file is new again). 0 or -1 as Set.
  int Forget(const char* path, const FileIdentity& taken);
  // Puts appended lines on the disk; 0 or -1.
  int Flush();

  // True after the last write of the state failed, until one succeeds.
  bool WriteFailed() const { return writeFailed_; }
  size_t Count() const { return marks_.size(); }

 private:
  int Record(const char* path, const FileIdentity& taken);
  // Reads what other processes added since the last read.
  void Refresh();
  void Compact();

  MarkFileSystem* fs_;
  MarkTable marks_;
  std::string unsaved_;     // lines not yet in the state file, applied over every reread
  bool haveState_ = false;  // stateId_ describes the state file read last
  FileIdentity stateId_;
  size_t readUpTo_ = 0;     // bytes of the state file already applied
  size_t lines_ = 0;        // lines in the state file
  bool writeFailed_ = false;
  bool dirty_ = false;      // appended since the last Flush
};
