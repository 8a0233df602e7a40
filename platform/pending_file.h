// An output that appears whole or not at all, for every file the programs
// write in place of another (reports, exports, decoded WAVE files, database
// exports and saves).
//
// Create() makes a temporary file beside the target, in the same folder so
// that the last step is one rename: ".<name>.<process id>-<n>.tmp", the name
// part shortened so that the entry stays within 255 bytes (and, on Windows,
// the path within 259 characters). The caller writes through file(). Commit()
// then, in this order:
//   1. takes any failed write (the stream's error indicator) for a failure;
//   2. flushes and closes the file, a failed close being a failure;
//   3. flushes the file to the disk;
//   4. renames it over the target in one step (whatever entry had that name,
//      a link included, is replaced, never written through) and flushes the
//      folder.
// Until step 4 the target is untouched: on any failure the temporary file is
// deleted and the previous target, if any, stays as it was. A PendingFile
// destroyed without Commit() deletes its temporary file.
//
// A save with steps of its own between the writing and the rename (the record
// database makes its backup there) takes the steps apart: Seal() does steps
// 1 to 3, Rename() step 4, which it may try again, and Keep() lets a complete
// file stay under its temporary name when no rename succeeds.
//
// One thread at a time per object; any number of objects at once.
#pragma once

#include <string>

#include "platform/file.h"
#include "platform/result.h"

class PendingFile {
 public:
  PendingFile() = default;
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Creates the temporary file for target, opened for writing (text: text
  // mode) or, with readable, for reading and writing. kOk; kFailed with
  // LastError() set; kNotAFile when target, links followed, is a folder, a
  // device or a FIFO, which an output never replaces. Nothing is created on
  // failure.
  PlatformResult Create(const char* target, bool text, bool readable = false);
  File& file() { return file_; }
  const char* target() const { return target_.c_str(); }
  const char* temporaryPath() const { return temporary_.c_str(); }

  // Puts the file in place as described above. kOk, or kFailed with
  // LastError() set.
  PlatformResult Commit();
  // The same, keeping the previous target as backup first (settings and
  // database saves; file_replace.h).
  PlatformResult CommitKeepingBackup(const char* backup);
  // Deletes the temporary file; the target stays as it was.
  void Abandon();

  // Steps 1 to 3 alone: the file is complete, closed and on the disk, still
  // under its temporary name. kOk (also when sealed before), or kFailed
  // with LastError() set, the temporary file then deleted.
  PlatformResult Seal();
  // Step 4 after Seal(), keeping the previous target as backup first when
  // backup is not null. kOk, or kFailed with LastError() set; then the sealed
  // file stays in place and this object still holds it, so the caller may
  // try again, Abandon() it or Keep() it.
  PlatformResult Rename(const char* backup = nullptr);
  // Lets go of a sealed temporary file without deleting it: a save whose
  // renames all failed leaves its complete new file there.
  void Keep();

  // The system's code of the last failure (LastSystemError's kind).
  int LastError() const { return error_; }

 private:
  // Seal, then the rename (keeping backup first when it is not null),
  // abandoning the file on failure.
  PlatformResult Place(const char* backup);

  File file_;
  std::string target_;
  std::string temporary_;
  int error_ = 0;
  bool sealed_ = false;
};

// The temporary name Create() uses for target, without creating anything:
// exposed for tests and for programs that must recognise their own
// temporary files in a folder they list.
std::string TemporaryPathFor(const char* target);
// True for an entry name that has the shape of a PendingFile's temporary file.
bool IsPendingFileName(const char* name);
