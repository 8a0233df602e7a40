// Windows side of folder.h: FindFirstFileA over "folder\*". Each entry carries
// the archive attribute, which the converter uses to tell new files.
#include "platform/folder.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "platform/error_win32.h"

namespace {

// Closes a search handle on every way out.
class FindHandle {
 public:
  explicit FindHandle(HANDLE h) : h_(h) {}
  ~FindHandle() {
    if (h_ != INVALID_HANDLE_VALUE) FindClose(h_);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

// 100-nanosecond ticks between 1601-01-01 (FILETIME's epoch) and 1970-01-01.
// Times are given from 1970 so that nanoseconds fit in 64 bits.
constexpr long long kTicksTo1970 = 116444736000000000LL;

long long FileTimeToNanoseconds(const FILETIME& t) {
  long long ticks = static_cast<long long>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) |
                                           t.dwLowDateTime);
  return (ticks - kTicksTo1970) * 100;
}

}  // namespace

int ListFolder(const char* folder, std::vector<FolderEntry>* entries) {
  entries->clear();
  size_t length = std::strlen(folder);
  bool hasSeparator = length > 0 && (folder[length - 1] == '\\' || folder[length - 1] == '/' ||
                                     folder[length - 1] == ':');
  char pattern[MAX_PATH];
  int n = std::snprintf(pattern, sizeof pattern, "%s%s*", folder, hasSeparator ? "" : "\\");
  if (length == 0 || n < 0 || static_cast<size_t>(n) >= sizeof pattern) {
    return KeepSystemError(ERROR_FILENAME_EXCED_RANGE);
  }
  WIN32_FIND_DATAA data;
  FindHandle find(FindFirstFileA(pattern, &data));
  if (find.get() == INVALID_HANDLE_VALUE) {
    // An empty drive root has not even "." and "..".
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return 0;
    return KeepLastError();
  }
  do {
    if (std::strcmp(data.cFileName, ".") == 0 || std::strcmp(data.cFileName, "..") == 0) continue;
    FolderEntry e{};
    std::snprintf(e.name, sizeof e.name, "%s", data.cFileName);
    e.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    e.isLink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    e.size = static_cast<long long>((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) |
                                    data.nFileSizeLow);
    e.modified = FileTimeToNanoseconds(data.ftLastWriteTime);
    e.fileId = 0;  // the listing does not carry the file index
    e.archive = (data.dwFileAttributes & FILE_ATTRIBUTE_ARCHIVE) != 0;
    entries->push_back(e);
  } while (FindNextFileA(find.get(), &data));
  if (GetLastError() != ERROR_NO_MORE_FILES) return KeepLastError();
  return 0;
}
