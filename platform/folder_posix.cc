// POSIX side of folder.h.
#include "platform/folder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

int ListFolder(const char* folder, std::vector<FolderEntry>* entries) {
  entries->clear();
  DIR* dir = opendir(folder);
  if (dir == nullptr) return -1;
  // Each entry is examined with lstat, so a link is seen as a link. For a link whose target
  // resolves, the directory flag, size, time and inode then come from the target; a broken link
  // keeps its own.
  while (struct dirent* d = readdir(dir)) {
    if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
    FolderEntry e{};
    std::snprintf(e.name, sizeof e.name, "%s", d->d_name);
    char path[4096];
    std::snprintf(path, sizeof path, "%s/%s", folder, d->d_name);
    struct stat st;
    if (lstat(path, &st) != 0) continue;  // gone since the listing
    e.isLink = S_ISLNK(st.st_mode);
    if (e.isLink) {
      struct stat target;
      if (stat(path, &target) == 0) st = target;
    }
    e.isDirectory = S_ISDIR(st.st_mode);
    e.size = static_cast<long long>(st.st_size);
    // Seconds and nanoseconds join into one count; for example, 2 s and 5 ns give 2000000005.
    e.modified = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    e.fileId = static_cast<uint64_t>(st.st_ino);
    e.archive = false;
    entries->push_back(e);
  }
  closedir(dir);
  return 0;
}
