// Windows side of process.h. Programs start through CreateProcessA with a
// command line in which every argument is quoted, so that a path with blanks
// stays one argument; documents open through the shell's "open" verb.
#include "platform/process.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/error_win32.h"

namespace {

// The longest command line CreateProcess accepts, with its terminating NUL.
constexpr size_t kMaxCommandLine = 32768;

// Appends one argument in the form the C runtime's argument parser splits back
// into the same text: inside quotes, backslashes are literal unless they come
// before a quote, where each of them is doubled and the quote escaped.
void AppendQuoted(std::string* line, const char* arg) {
  line->push_back('"');
  size_t backslashes = 0;
  for (const char* p = arg; *p; ++p) {
    if (*p == '\\') {
      ++backslashes;
      continue;
    }
    if (*p == '"') {
      line->append(backslashes * 2 + 1, '\\');
    } else {
      line->append(backslashes, '\\');
    }
    backslashes = 0;
    line->push_back(*p);
  }
  line->append(backslashes * 2, '\\');
  line->push_back('"');
}

// Closes the handles CreateProcess hands back; the child is not waited for.
struct ProcessHandles {
  PROCESS_INFORMATION info{};
  ~ProcessHandles() {
    if (info.hThread) CloseHandle(info.hThread);
    if (info.hProcess) CloseHandle(info.hProcess);
  }
};

}  // namespace

int StartDetached(const char* program, const char* const* args) {
  // The program name is parsed by the system, which knows quotes but no
  // escapes; a name holding a quote cannot be passed at all.
  if (std::strchr(program, '"') != nullptr) return KeepSystemError(ERROR_INVALID_NAME);
  std::string line;
  line.push_back('"');
  line.append(program);
  line.push_back('"');
  for (const char* const* a = args; a && *a; ++a) {
    line.push_back(' ');
    AppendQuoted(&line, *a);
  }
  if (line.size() + 1 > kMaxCommandLine) return KeepSystemError(ERROR_FILENAME_EXCED_RANGE);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  ProcessHandles process;
  // CreateProcessA may write into the command line, so it gets a copy it owns.
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE,
                      DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup,
                      &process.info)) {
    return KeepLastError();
  }
  return 0;
}

int SystemProgramPath(const char* name, char* out, size_t capacity) {
  if (capacity > 0) out[0] = '\0';
  const char* extension = std::strrchr(name, '.');
  bool named = extension != nullptr && std::strpbrk(extension, "\\/") == nullptr;
  char folder[MAX_PATH];
  for (int which = 0; which < 2; ++which) {
    UINT n = which == 0 ? GetWindowsDirectoryA(folder, sizeof folder)
                        : GetSystemDirectoryA(folder, sizeof folder);
    if (n == 0 || n >= sizeof folder) continue;
    int written = std::snprintf(out, capacity, "%s%s%s%s", folder,
                                folder[n - 1] == '\\' ? "" : "\\", name, named ? "" : ".exe");
    if (written < 0 || static_cast<size_t>(written) >= capacity) continue;
    DWORD attributes = GetFileAttributesA(out);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return 0;
  }
  if (capacity > 0) out[0] = '\0';
  return KeepSystemError(ERROR_FILE_NOT_FOUND);
}

int OpenInViewer(const char* path) {
  HINSTANCE r = ShellExecuteA(nullptr, "open", path, nullptr, nullptr, SW_SHOWNORMAL);
  // Values up to 32 are the shell's error codes.
  if (reinterpret_cast<INT_PTR>(r) <= 32) return KeepLastError();
  return 0;
}

void YieldThread() { SwitchToThread(); }

void SleepMilliseconds(unsigned ms) { Sleep(ms); }

int CurrentProcessId() { return static_cast<int>(GetCurrentProcessId()); }
