// POSIX side of durable.h: fsync of the file, rename(2), fsync of the folder.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/durable.h"
#include "platform/file.h"
#include "platform/error_posix.h"

namespace {

int SyncDescriptorOf(const char* path, int flags) {
  int fd = open(path, flags | O_CLOEXEC);
  if (fd < 0) return KeepErrno();
  int r;
  do {
    r = fsync(fd);
  } while (r != 0 && errno == EINTR);
  int saved = errno;
  close(fd);
  errno = saved;
  return r == 0 ? 0 : KeepErrno();
}

}  // namespace

int FlushFileToDisk(const char* path) { return SyncDescriptorOf(path, O_RDONLY | O_NOFOLLOW); }

int ReplaceWithFlushed(const char* from, const char* to) {
  struct stat st;
  if (lstat(to, &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return KeepErrno();
  }
  if (rename(from, to) != 0) return KeepErrno();
  std::string folder = to;
  size_t slash = folder.rfind('/');
  folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : folder.substr(0, slash));
  if (SyncDescriptorOf(folder.c_str(), O_RDONLY | O_DIRECTORY) != 0) {
    // The file is in place. Some network and user-space file systems cannot
    // flush a folder and say so (EINVAL): that is no failure of this save.
    int code = LastSystemError();
    if (code == EINVAL || code == ENOTSUP) return 0;
    return -1;
  }
  return 0;
}
