// Windows side of folder_watch.h: no events; the watcher's polling and the
// share-mode test tell alone.
#include "platform/folder_watch.h"

FolderWatch::~FolderWatch() { Close(); }

void FolderWatch::Close() {
  handle_ = -1;
  folder_.clear();
}

int FolderWatch::Open(const char*) { return -1; }

void FolderWatch::Closed(std::vector<std::string>*, bool* overflowed) { *overflowed = false; }
