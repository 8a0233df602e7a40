// POSIX side of file_lock.h: flock() on an open descriptor of the lock file
// (or, for a claim, of the claimed file, opened read-only).
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/file_lock.h"

namespace {

int OpenLockFile(const char* path) { return open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666); }

int TakeLock(int* handle, const char* path, int operation, bool existing = false) {
  if (*handle >= 0) return 0;
  int fd = existing ? open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
                    : OpenLockFile(path);
  if (fd < 0) return -1;
  int r;
  do {
    r = flock(fd, operation);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    close(fd);
    return -1;
  }
  *handle = fd;
  return 0;
}

}  // namespace

FileLock::~FileLock() { Unlock(); }

int FileLock::Lock(const char* path) { return TakeLock(&handle_, path, LOCK_EX); }

int FileLock::TryLock(const char* path) { return TakeLock(&handle_, path, LOCK_EX | LOCK_NB); }

int FileLock::TryClaim(const char* path) {
  return TakeLock(&handle_, path, LOCK_EX | LOCK_NB, true);
}

void FileLock::Unlock() {
  if (handle_ < 0) return;
  flock(handle_, LOCK_UN);
  close(handle_);
  handle_ = -1;
}
