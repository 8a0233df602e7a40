// Folder browser and save dialog. The browser's item list is freed through
// the shell's allocator (CoTaskMemFree) on every way out.
#include "common/win32/win32_choosers.h"

#include <commdlg.h>
#include <shlobj.h>

#include <cstring>

#include "common/text_util.h"

namespace {

// Pre-selects the initial folder once the browser has initialised.
int CALLBACK BrowseCallback(HWND browser, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED && data != 0) {
    SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, data);
  }
  return 0;
}

// Closes a COM apartment opened for one picker.
class ComScope {
 public:
  ComScope() : ok_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComScope() {
    if (ok_) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool ok_;
};

}  // namespace

bool ChooseFolder(HWND owner, const char* caption, char* path, size_t capacity) {
  if (capacity == 0) return false;
  ComScope com;
  char display[MAX_PATH] = "";
  BROWSEINFOA info = {};
  info.hwndOwner = owner;
  info.pszDisplayName = display;
  info.lpszTitle = caption;
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  info.lpfn = BrowseCallback;
  info.lParam = path[0] != '\0' ? reinterpret_cast<LPARAM>(path) : 0;
  LPITEMIDLIST list = SHBrowseForFolderA(&info);
  if (list == nullptr) return false;
  char chosen[MAX_PATH] = "";
  bool ok = SHGetPathFromIDListA(list, chosen) != FALSE;
  CoTaskMemFree(list);
  if (!ok) return false;
  if (std::strlen(chosen) == 3) chosen[2] = '\0';  // C:\ becomes C:
  CopyText(path, capacity, chosen);
  return true;
}

int ChooseSaveFile(HWND owner, const char* caption, const char* filterName, const char* pattern,
                   char* path, size_t capacity) {
  if (capacity == 0) return 0;
  path[0] = '\0';
  // The filter list: name NUL pattern NUL NUL.
  char filter[256];
  size_t nameLength = std::strlen(filterName);
  size_t patternLength = std::strlen(pattern);
  if (nameLength + patternLength + 3 > sizeof filter) return 0;
  std::memcpy(filter, filterName, nameLength + 1);
  std::memcpy(filter + nameLength + 1, pattern, patternLength + 1);
  filter[nameLength + patternLength + 2] = '\0';

  char name[MAX_PATH] = "";
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = name;
  ofn.nMaxFile = sizeof name;
  ofn.lpstrTitle = caption;
  // The current folder stays as it was: the picker must not move it to the
  // reports' folder, which may be a share anyone can write to.
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetSaveFileNameA(&ofn)) return 0;
  CopyText(path, capacity, name);
  return static_cast<int>(ofn.nFilterIndex);
}
