// POSIX side of file_replace.h: a hard link under a temporary name of its own
// becomes the backup by one rename, then the new file moves into place.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/file.h"
#include "platform/file_replace.h"
#include "platform/pending_file.h"

namespace {

// The backup name is replaced in one step too, so an overlapping save never
// finds it missing.
int MakeBackup(const char* path, const char* backup) {
  // A name of this call's own, of the shape every temporary file has.
  std::string link = TemporaryPathFor(backup);
  unlink(link.c_str());
  if (LinkOrCopyPath(path, link.c_str()) != 0) {
    unlink(link.c_str());
    return -1;
  }
  if (std::rename(link.c_str(), backup) != 0) {
    int code = errno;
    unlink(link.c_str());
    errno = code;
    return -1;
  }
  return 0;
}

}  // namespace

int ReplaceKeepingBackup(const char* temporary, const char* path, const char* backup) {
  struct stat st;
  // A failed backup does not stop the save: the rename below keeps path whole
  // either way, and the previous backup is still there.
  if (stat(path, &st) == 0 && S_ISREG(st.st_mode)) MakeBackup(path, backup);
  return RenamePath(temporary, path);
}
