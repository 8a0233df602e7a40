// What the watcher asks of the world around it: the time, the files' "new"
// marks and whether another program still writes a file. A watcher made
// without a context of its own asks the system (the calls of clock.h,
// archive_mark.h and busy.h); tests give it one that lets time pass without
// waiting, keeps marks where the system's cannot be cleared, hides what the
// system can tell about writers, or fails where a failure is to be shown.
//
// A context is called from the watcher's thread and, with several
// conversions at once, from its workers (the marks): one that keeps state
// guards it.
#pragma once

#include "layerforge/archive_mark.h"
#include "platform/busy.h"
#include "platform/clock.h"
#include "platform/file_identity.h"

class WatcherContext {
 public:
  virtual ~WatcherContext() = default;

  // The clock of the quiet time, in nanoseconds since 1970 (the unit of
  // FileModifiedNanoseconds).
  virtual long long Now() { return WallClockNanoseconds(); }

  // The marks, as IsArchiveSet, ClearArchiveAs and FlushArchiveMarks
  // (archive_mark.h) answer them.
  virtual bool IsMarked(const char* path) { return IsArchiveSet(path); }
  virtual int ClearMarkAs(const char* path, const FileIdentity& taken) {
    return ClearArchiveAs(path, taken);
  }
  virtual int FlushMarks() { return FlushArchiveMarks(); }

  // Whether another program holds the file open for writing (busy.h).
  virtual WriterState Writer(const char* path, int* error) { return CheckWriter(path, error); }

  // Clears the mark as of now: the file as it is, or -1 when it cannot be
  // examined.
  int ClearMark(const char* path) {
    FileIdentity now;
    if (GetFileIdentity(path, &now) != 0) return -1;
    return ClearMarkAs(path, now);
  }
};
