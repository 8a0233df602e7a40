// An advisory lock between processes, held on a small lock file. The converter
// uses it to serialise updates of its mark store and to decide which running
// converter owns the shared temporary file name.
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
  void Unlock();
  bool IsLocked() const { return handle_ >= 0; }

 private:
  int handle_ = -1;  // the open lock file
};
