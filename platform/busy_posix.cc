// POSIX side of busy.h. Linux has no share modes; a read lease stands in for
// "open for reading, others may only read": the kernel refuses it while any
// process has the file open for writing. Where no lease can be taken (not the
// file's owner, a file system without leases) nothing tells. Any thread.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/busy.h"
#include "platform/file.h"

namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

WriterState CheckWriter(const char* path, int* error) {
  if (error) *error = 0;
  Descriptor file(open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) {
    if (error) *error = errno;
    return WriterState::kCannotOpen;
  }
#ifdef F_SETLEASE
  if (fcntl(file.get(), F_SETLEASE, F_RDLCK) == 0) {
    fcntl(file.get(), F_SETLEASE, F_UNLCK);
    return WriterState::kNone;
  }
  if (errno == EAGAIN) return WriterState::kWriting;
#endif
  return WriterState::kUnknown;
}

bool IsFileBusy(const char* path) {
  WriterState state = CheckWriter(path, nullptr);
  return state == WriterState::kWriting || state == WriterState::kCannotOpen;
}

