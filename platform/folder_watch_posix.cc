// Linux side of folder_watch.h: one non-blocking inotify instance watching one
// folder for IN_CLOSE_WRITE. Elsewhere among POSIX systems: no events.
#include <unistd.h>

#include "platform/folder_watch.h"

#if defined(__linux__)
#include <sys/inotify.h>
#endif

#include <cstring>

FolderWatch::~FolderWatch() { Close(); }

void FolderWatch::Close() {
  if (handle_ >= 0) close(handle_);
  handle_ = -1;
  folder_.clear();
}

// Close comes first, so a failed Open leaves no watch and an empty Folder(). IN_ONLYDIR makes a
// path that is not a folder fail. IN_NONBLOCK lets Closed read until the queue is empty without
// waiting.
int FolderWatch::Open(const char* folder) {
  Close();
#if defined(__linux__)
  int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return -1;
  if (inotify_add_watch(fd, folder, IN_CLOSE_WRITE | IN_ONLYDIR) < 0) {
    close(fd);
    return -1;
  }
  handle_ = fd;
  folder_ = folder;
  return 0;
#else
  (void)folder;
  return -1;
#endif
}

void FolderWatch::Closed(std::vector<std::string>* names, bool* overflowed) {
  *overflowed = false;
#if defined(__linux__)
  if (handle_ < 0) return;
  alignas(struct inotify_event) char buffer[8192];
  for (;;) {
    ssize_t got = read(handle_, buffer, sizeof buffer);
    // A failed read also ends the drain.
    if (got <= 0) return;  // EAGAIN: nothing more
    // Each record is a fixed header followed by len bytes of name padded with NULs. The header is
    // copied out before use, and strnlen drops the padding.
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(struct inotify_event)) <= got;) {
      struct inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      if ((event.mask & IN_Q_OVERFLOW) != 0) *overflowed = true;
      // A name that would run past the bytes read is not taken, but the position still moves on by
      // header plus len. An overflow record carries no name and only sets the flag.
      if (event.len > 0 && at + static_cast<ssize_t>(sizeof event + event.len) <= got) {
        const char* name = buffer + at + sizeof event;
        names->emplace_back(name, strnlen(name, event.len));
      }
      at += static_cast<ssize_t>(sizeof event + event.len);
    }
  }
#endif
}
