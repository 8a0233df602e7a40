// POSIX side of IsFileBusy. Linux has no share modes; a read lease stands in
// for "open for reading, others may only read": the kernel refuses it while
// any process has the file open for writing. Where no lease can be taken (not
// the file's owner, a file system without leases), a file changed within the
// last two seconds counts as still being written. Any thread.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

#include "platform/busy.h"
#include "platform/file.h"

namespace {

constexpr time_t kRecentSeconds = 2;
std::atomic<bool> g_leasesUsable{true};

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

bool ChangedRecently(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return true;
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  time_t age = now.tv_sec - st.st_mtim.tv_sec;
  return age > -kRecentSeconds && age < kRecentSeconds;
}

}  // namespace

bool IsFileBusy(const char* path) {
  Descriptor file(open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) return true;
#ifdef F_SETLEASE
  if (g_leasesUsable.load() && fcntl(file.get(), F_SETLEASE, F_RDLCK) == 0) {
    fcntl(file.get(), F_SETLEASE, F_UNLCK);
    return false;
  }
  if (g_leasesUsable.load() && errno == EAGAIN) return true;
#endif
  return ChangedRecently(file.get());
}

void SetFileLeasesUsable(bool usable) { g_leasesUsable.store(usable); }
