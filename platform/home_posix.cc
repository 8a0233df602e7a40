// POSIX side of home.h.
#include "platform/home.h"

#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/file.h"

namespace {
std::mutex g_mutex;
char g_exeFolder[PATH_MAX] = "";
char g_home[PATH_MAX] = "";

void CutAtLastSlash(char* path) {
  char* slash = std::strrchr(path, '/');
  if (slash == path) {
    path[1] = '\0';
  } else if (slash) {
    *slash = '\0';
  }
}

// Creates every missing folder of path.
void MakeFolders(const char* path) {
  char buf[PATH_MAX];
  std::snprintf(buf, sizeof buf, "%s", path);
  for (char* p = buf + 1; *p; ++p) {
    if (*p == '/') {
      *p = '\0';
      MakeFolder(buf);
      *p = '/';
    }
  }
  MakeFolder(buf);
}
}  // namespace

const char* ExecutableFolder() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_exeFolder[0] == '\0') {
    ssize_t n = readlink("/proc/self/exe", g_exeFolder, sizeof g_exeFolder - 1);
    if (n <= 0) {
      std::snprintf(g_exeFolder, sizeof g_exeFolder, ".");
    } else {
      g_exeFolder[n] = '\0';
      CutAtLastSlash(g_exeFolder);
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
  } else if (access(exe, W_OK) == 0) {
    std::snprintf(g_home, sizeof g_home, "%s", exe);
  } else {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (xdg && *xdg) {
      std::snprintf(g_home, sizeof g_home, "%s/orvo", xdg);
    } else {
      std::snprintf(g_home, sizeof g_home, "%s/.config/orvo", home && *home ? home : "/tmp");
    }
    MakeFolders(g_home);
  }
  return g_home;
}

void SetHomeFolder(const char* folder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::snprintf(g_home, sizeof g_home, "%s", folder ? folder : "");
}

char PathSeparator() { return '/'; }
