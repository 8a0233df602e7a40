// Windows side of home.h. The home folder is the executable's folder (its full
// path cut at the last backslash, so C:\Orvo\Airtally.exe gives C:\Orvo and a
// program in a drive root gives C:), unless ORVO_HOME names another.
#include "platform/home.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/file.h"

namespace {
std::mutex g_mutex;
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
    DWORD n = GetModuleFileNameA(nullptr, g_exeFolder, sizeof g_exeFolder);
    char* backslash = n > 0 && n < sizeof g_exeFolder ? std::strrchr(g_exeFolder, '\\') : nullptr;
    if (backslash == nullptr) {
      std::snprintf(g_exeFolder, sizeof g_exeFolder, ".");
    } else {
      *backslash = '\0';
    }
  }
  return g_exeFolder;
}

const char* HomeFolder() {
  const char* exe = ExecutableFolder();
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_home[0] != '\0') return g_home;
  const char* env = std::getenv("ORVO_HOME");
  if (env && *env) {
    std::snprintf(g_home, sizeof g_home, "%s", env);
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
