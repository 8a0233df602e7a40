// POSIX side of home.h.
#include "platform/home.h"

#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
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

// True when folder is path or lies below it.
bool IsAtOrBelow(const char* folder, const char* path) {
  size_t n = std::strlen(path);
  return std::strncmp(folder, path, n) == 0 && (folder[n] == '\0' || folder[n] == '/');
}

// The per-user configuration folder: $XDG_CONFIG_HOME/orvo, else
// ~/.config/orvo with the home from $HOME or, without it, the user database.
void UserConfigFolder(char* out, size_t capacity) {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') {
    std::snprintf(out, capacity, "%s/orvo", xdg);
    return;
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    const passwd* user = getpwuid(geteuid());
    home = user && user->pw_dir && user->pw_dir[0] == '/' ? user->pw_dir : "/tmp";
  }
  std::snprintf(out, capacity, "%s/.config/orvo", std::strcmp(home, "/") == 0 ? "" : home);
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

bool IsOwnProgramFolder(const char* folder) {
  // The system's program folders: root owns and may write them, but they are
  // shared by every program and must not fill with one program's files.
  for (const char* system : {"/bin", "/sbin", "/usr", "/lib", "/lib64", "/etc", "/var"}) {
    if (IsAtOrBelow(folder, system)) return false;
  }
  if (std::strcmp(folder, "/") == 0 || std::strcmp(folder, ".") == 0) return false;
  struct stat st;
  if (stat(folder, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return st.st_uid == geteuid() && access(folder, W_OK) == 0;
}

const char* HomeFolder() {
  const char* exe = ExecutableFolder();
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_home[0] != '\0') return g_home;
  const char* env = std::getenv("ORVO_HOME");
  if (env && *env) {
    std::snprintf(g_home, sizeof g_home, "%s", env);
    MakeFolders(g_home);
  } else if (IsOwnProgramFolder(exe)) {
    std::snprintf(g_home, sizeof g_home, "%s", exe);
  } else {
    UserConfigFolder(g_home, sizeof g_home);
    MakeFolders(g_home);
  }
  return g_home;
}

void SetHomeFolder(const char* folder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::snprintf(g_home, sizeof g_home, "%s", folder ? folder : "");
}

char PathSeparator() { return '/'; }
