// Change events of one folder, where the system offers them: which files a
// program closed after writing since the last look. Linux: inotify
// (IN_CLOSE_WRITE); elsewhere none are reported and Open fails, and the caller
// relies on its polling alone. A FolderWatch belongs to one thread at a time.
#pragma once

#include <string>
#include <vector>

class FolderWatch {
 public:
  FolderWatch() = default;
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Watches folder from now on (a previous folder is let go). 0, or -1 when
  // the system offers no events for it (then Closed reports nothing).
  int Open(const char* folder);
  void Close();
  // The folder being watched; empty when none.
  const std::string& Folder() const { return folder_; }
  // Appends the names (not paths) of the files closed after writing since the
  // previous call; never blocks. An overflow of the system's queue is reported
  // as overflowed = true: every file may have been closed.
  void Closed(std::vector<std::string>* names, bool* overflowed);

 private:
  int handle_ = -1;
  std::string folder_;
};
