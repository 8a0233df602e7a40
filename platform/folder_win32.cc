// Windows side of folder.h: FindFirstFileW over "folder\*". Each entry carries
// the archive attribute, which the converter uses to tell new files.
//
// Names are handed on in the ANSI code page, as the programs' paths are. A name
// the code page cannot express (a Cyrillic name under a Western code page) is
// handed on as its short 8.3 name, which opens the same file; on a volume that
// keeps no short names such a file cannot be opened through the ANSI calls at
// all: it is left out, and a notice (ui_hooks.h) says so once per file and run.
#include "platform/folder.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <set>
#include <string>

#include "platform/error_win32.h"
#include "platform/ui_hooks.h"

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

// name in the ANSI code page; false when some character has no exact form there
// (out then holds the best form the code page has, for showing).
bool ToAnsi(const wchar_t* name, char* out, int capacity) {
  BOOL usedDefault = FALSE;
  int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name, -1, out, capacity, nullptr,
                              &usedDefault);
  if (n > 0 && !usedDefault) return true;
  if (WideCharToMultiByte(CP_ACP, 0, name, -1, out, capacity, nullptr, nullptr) <= 0) {
    out[0] = '\0';
  }
  return false;
}

std::mutex g_toldMutex;
std::set<std::wstring> g_told;  // full names already told of in this run

void TellUnreadable(const wchar_t* folder, const wchar_t* name, const char* shown) {
  std::wstring full = std::wstring(folder) + L"\\" + name;
  {
    std::lock_guard<std::mutex> lock(g_toldMutex);
    if (!g_told.insert(full).second) return;
  }
  char text[MAX_PATH * 2 + 64];
  std::snprintf(text, sizeof text, "%s: cannot be read under this code page", shown);
  Notice(text);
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
  wchar_t widePattern[MAX_PATH];
  if (MultiByteToWideChar(CP_ACP, 0, pattern, -1, widePattern, MAX_PATH) <= 0) return KeepLastError();
  wchar_t wideFolder[MAX_PATH];
  if (MultiByteToWideChar(CP_ACP, 0, folder, -1, wideFolder, MAX_PATH) <= 0) return KeepLastError();
  WIN32_FIND_DATAW data;
  FindHandle find(FindFirstFileW(widePattern, &data));
  if (find.get() == INVALID_HANDLE_VALUE) {
    // An empty drive root has not even "." and "..".
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return 0;
    return KeepLastError();
  }
  do {
    if (std::wcscmp(data.cFileName, L".") == 0 || std::wcscmp(data.cFileName, L"..") == 0) continue;
    FolderEntry e{};
    if (!ToAnsi(data.cFileName, e.name, sizeof e.name)) {
      char shown[sizeof e.name];
      std::snprintf(shown, sizeof shown, "%s\\%s", folder, e.name);
      if (data.cAlternateFileName[0] == L'\0' ||
          !ToAnsi(data.cAlternateFileName, e.name, sizeof e.name)) {
        TellUnreadable(wideFolder, data.cFileName, shown);
        continue;
      }
    }
    e.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    e.isLink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    e.size = static_cast<long long>((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) |
                                    data.nFileSizeLow);
    e.modified = FileTimeToNanoseconds(data.ftLastWriteTime);
    e.fileId = 0;  // the listing does not carry the file index
    e.archive = (data.dwFileAttributes & FILE_ATTRIBUTE_ARCHIVE) != 0;
    entries->push_back(e);
  } while (FindNextFileW(find.get(), &data));
  if (GetLastError() != ERROR_NO_MORE_FILES) return KeepLastError();
  return 0;
}
