// Windows side of file_lock.h: LockFileEx on the first byte of the lock file.
// The handle is kept as a C runtime descriptor (_open_osfhandle), which is the
// int the class holds; closing the descriptor closes the handle and so drops
// the lock, as the system also does when the holder ends.
#include "platform/file_lock.h"

#include <windows.h>

#include <io.h>

#include "platform/error_win32.h"

namespace {

// A claim locks one byte far past any data, so the claimed file's own bytes
// stay readable and writable for everybody (Windows byte locks are mandatory).
constexpr DWORD kClaimOffsetHigh = 0x7FFFFFFF;
constexpr DWORD kClaimOffsetLow = 0xFFFFFFF0;

int TakeLock(int* handle, const char* path, DWORD flags, bool claim = false) {
  if (*handle >= 0) return 0;
  HANDLE h = claim ? CreateFileA(path, GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr)
                   : CreateFileA(path, GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return KeepLastError();
  OVERLAPPED at{};
  if (claim) {
    at.Offset = kClaimOffsetLow;
    at.OffsetHigh = kClaimOffsetHigh;
  }
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | flags, 0, 1, 0, &at)) {
    KeepLastError();
    CloseHandle(h);
    return -1;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), 0);
  if (fd < 0) {
    KeepSystemError(ERROR_TOO_MANY_OPEN_FILES);
    UnlockFileEx(h, 0, 1, 0, &at);
    CloseHandle(h);
    return -1;
  }
  *handle = fd;
  return 0;
}

}  // namespace

FileLock::~FileLock() { Unlock(); }

int FileLock::Lock(const char* path) { return TakeLock(&handle_, path, 0); }

int FileLock::TryLock(const char* path) {
  return TakeLock(&handle_, path, LOCKFILE_FAIL_IMMEDIATELY);
}

int FileLock::TryClaim(const char* path) {
  return TakeLock(&handle_, path, LOCKFILE_FAIL_IMMEDIATELY, true);
}

// Closing the handle drops whichever lock it holds.
void FileLock::Unlock() {
  if (handle_ < 0) return;
  _close(handle_);
  handle_ = -1;
}
