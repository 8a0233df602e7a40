// An advisory lock between processes, held on a small lock file or on a file
// itself. The converter uses it to serialise updates of its mark store, to
// decide which running converter owns the shared temporary file name, and to
// claim an input file while it converts it (TryClaim), so that two converters
// of one machine never convert one file at once.
//
// A FileLock belongs to one thread at a time. Two FileLock objects conflict even
// inside one process. The system drops the lock when the holder ends, so a
// crashed program leaves no stale lock behind.
#pragma once

class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Creates path if needed and waits until the lock is ours. 0, or -1 when the
  // lock file cannot be opened.
  int Lock(const char* path);
  // Takes the lock only if nobody holds it. 0 taken; -1 held elsewhere or the
  // file cannot be opened.
  int TryLock(const char* path);
  // Claims the existing file at path (never created, a link is not followed):
  // takes an exclusive lock on it that only other FileLocks see; the file stays
  // readable, writable and deletable for everybody. 0 taken; -1 claimed
  // elsewhere or the file cannot be opened.
  int TryClaim(const char* path);
  void Unlock();
  bool IsLocked() const { return handle_ >= 0; }

 private:
  int handle_ = -1;  // the open lock file
};
