// Windows side of home.h. The home folder is the executable's folder (its full
// path cut at the last backslash, so C:\Orvo\Airtally.exe gives C:\Orvo and a
// program in a drive root gives C:), unless ORVO_HOME names another.
//
// Both are read in UTF-16 and handed on in the ANSI code page; a folder whose
// name the code page cannot express is handed on as its short (8.3) path,
// which names the same folder. Only on a volume without short names does the
// name keep the code page's best form, which may not open.
#include "platform/home.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>

#include "platform/file.h"

namespace {
std::mutex g_mutex;

// path in the ANSI code page, through its short path when the code page cannot
// express it. False when neither works (out then holds the best form).
bool AnsiPath(const wchar_t* path, char* out, int capacity) {
  BOOL usedDefault = FALSE;
  int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path, -1, out, capacity, nullptr,
                              &usedDefault);
  if (n > 0 && !usedDefault) return true;
  wchar_t shortPath[MAX_PATH];
  DWORD s = GetShortPathNameW(path, shortPath, MAX_PATH);
  if (s > 0 && s < MAX_PATH) {
    usedDefault = FALSE;
    n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, shortPath, -1, out, capacity, nullptr,
                            &usedDefault);
    if (n > 0 && !usedDefault) return true;
  }
  if (WideCharToMultiByte(CP_ACP, 0, path, -1, out, capacity, nullptr, nullptr) <= 0) out[0] = '\0';
  return false;
}

char g_exeFolder[MAX_PATH] = "";
char g_home[MAX_PATH] = "";

// Creates every missing folder of path; either separator is accepted, and a
// drive ("C:") or server share ("\\server\share") at the start is left alone.
void MakeFolders(const char* path) {
  char buf[MAX_PATH];
  std::snprintf(buf, sizeof buf, "%s", path);
  char* p = buf;
  if (p[0] && p[1] == ':') p += 2;
  if ((p[0] == '\\' || p[0] == '/') && (p[1] == '\\' || p[1] == '/')) {
    p += 2;
    for (int separators = 0; *p && separators < 2; ++p) {
      if (*p == '\\' || *p == '/') ++separators;
    }
  }
  for (; *p; ++p) {
    if ((*p == '\\' || *p == '/') && p != buf && p[-1] != ':' && p[-1] != '\\' && p[-1] != '/') {
      char keep = *p;
      *p = '\0';
      MakeFolder(buf);
      *p = keep;
    }
  }
  MakeFolder(buf);
}
}  // namespace

const char* ExecutableFolder() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_exeFolder[0] == '\0') {
    wchar_t wide[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, wide, MAX_PATH);
    wchar_t* backslash = n > 0 && n < MAX_PATH ? std::wcsrchr(wide, L'\\') : nullptr;
    if (backslash == nullptr) {
      std::snprintf(g_exeFolder, sizeof g_exeFolder, ".");
    } else {
      // A drive root keeps its backslash for the short path, then loses it.
      backslash[backslash > wide && backslash[-1] == L':' ? 1 : 0] = L'\0';
      AnsiPath(wide, g_exeFolder, sizeof g_exeFolder);
      size_t length = std::strlen(g_exeFolder);
      if (length > 0 && g_exeFolder[length - 1] == '\\') g_exeFolder[length - 1] = '\0';
    }
  }
  return g_exeFolder;
}

const char* HomeFolder() {
  const char* exe = ExecutableFolder();
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_home[0] != '\0') return g_home;
  wchar_t env[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"ORVO_HOME", env, MAX_PATH);
  if (n > 0 && n < MAX_PATH) {
    if (!AnsiPath(env, g_home, sizeof g_home)) {
      // Only an existing folder has a short path: its last level made first.
      CreateDirectoryW(env, nullptr);
      AnsiPath(env, g_home, sizeof g_home);
    }
    MakeFolders(g_home);
  } else {
    std::snprintf(g_home, sizeof g_home, "%s", exe);
  }
  return g_home;
}

void SetHomeFolder(const char* folder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::snprintf(g_home, sizeof g_home, "%s", folder ? folder : "");
}

char PathSeparator() { return '\\'; }
