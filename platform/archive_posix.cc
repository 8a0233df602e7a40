// POSIX side of archive.h: Linux files have no archive attribute, so the mark
// store of archive_marks.h stands in for it, with its state file
// "Layerforge.marks" in the home folder and the lock file "Layerforge.marks.lock"
// beside it. One store per process, guarded by a mutex; it follows the home
// folder when that changes.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/archive.h"
#include "platform/archive_marks.h"
#include "platform/file_lock.h"
#include "platform/home.h"

namespace {

constexpr char kStateName[] = "Layerforge.marks";

// Writes all of text to fd; false on a failure or a short write.
bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

class PosixMarkFileSystem : public MarkFileSystem {
 public:
  void SetStatePath(const std::string& path) { statePath_ = path; }

  bool Identify(const char* path, FileIdentity* out) override {
    return GetFileIdentity(path, out) == 0;
  }

  bool StateIdentity(FileIdentity* out) override {
    return GetFileIdentity(statePath_.c_str(), out) == 0;
  }

  bool ReadState(std::string* text) override {
    text->clear();
    int fd = open(statePath_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[16384];
    bool ok = true;
    for (;;) {
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ok = false;
      if (n <= 0) break;
      text->append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return ok;
  }

  // A failed append may leave part of the text; the store starts its next
  // append with a line feed, so the part never joins a whole line.
  int AppendState(const std::string& text) override {
    int fd = open(statePath_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    bool ok = WriteAll(fd, text);
    if (close(fd) != 0) ok = false;
    return ok ? 0 : -1;
  }

  int WriteState(const std::string& text) override {
    char temp[4200];
    std::snprintf(temp, sizeof temp, "%s.%d.tmp", statePath_.c_str(), static_cast<int>(getpid()));
    int fd = open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    bool ok = WriteAll(fd, text);
    if (ok && fsync(fd) != 0) ok = false;
    if (close(fd) != 0) ok = false;
    if (ok && rename(temp, statePath_.c_str()) != 0) ok = false;
    if (!ok) {
      unlink(temp);
      return -1;
    }
    return 0;
  }

  int SyncState() override {
    int fd = open(statePath_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    int r = fsync(fd);
    close(fd);
    return r == 0 ? 0 : -1;
  }

  int LockState() override {
    std::string lockPath = statePath_ + ".lock";
    return lock_.Lock(lockPath.c_str());
  }

  void UnlockState() override { lock_.Unlock(); }

 private:
  std::string statePath_;
  FileLock lock_;
};

std::mutex g_mutex;
PosixMarkFileSystem g_fs;
MarkStore g_store(&g_fs);
std::string g_home;

// Points the store at the home folder's state file; a new home starts a new
// store. Called with g_mutex held.
MarkStore& StoreForHome() {
  std::string home = HomeFolder();
  if (home != g_home) {
    g_home = home;
    g_fs.SetStatePath(home + "/" + kStateName);
    g_store = MarkStore(&g_fs);
  }
  return g_store;
}

}  // namespace

bool SystemIsArchiveSet(const char* path) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return StoreForHome().IsNew(path);
}

int SystemClearArchive(const char* path) {
  FileIdentity now;
  if (GetFileIdentity(path, &now) != 0) return -1;
  return SystemClearArchiveAs(path, now);
}

int SystemClearArchiveAs(const char* path, const FileIdentity& taken) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return StoreForHome().Set(path, taken);
}

int SystemSetArchive(const char* path, const FileIdentity& taken) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return StoreForHome().Forget(path, taken);
}

int SystemFlushArchiveMarks() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return StoreForHome().Flush();
}
