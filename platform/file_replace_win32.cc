// Windows side of file_replace.h: ReplaceFile moves the target to its backup
// and the new file into place; a target that does not exist yet is simply
// moved to.
#include <windows.h>

#include "platform/error_win32.h"
#include "platform/file.h"
#include "platform/file_replace.h"

int ReplaceKeepingBackup(const char* temporary, const char* path, const char* backup) {
  if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return RenamePath(temporary, path);
  if (ReplaceFileA(path, temporary, backup, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
    return 0;
  }
  // The target became the backup but the new file did not move: move it now,
  // so the target is missing for as short a time as possible.
  if (GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) return RenamePath(temporary, path);
  // Anything else leaves the target as it was.
  return KeepLastError();
}
