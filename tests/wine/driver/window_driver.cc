// The window messages behind window_driver.h. Texts go through the ANSI API,
// except the list box, which is read through the W API.
#include "tests/wine/driver/window_driver.h"

#include <cstdio>
#include <cstring>

namespace {

// Pause between polls; WaitFor waits four times as long (200 ms) between its checks.
constexpr DWORD kPollMs = 50;

// State passed to MatchWindow through EnumWindows' LPARAM. found stays nullptr until a window
// matches.
struct WindowSearch {
  DWORD pid;
  const char* title;
  bool prefix;
  HWND found;
};

// Skips windows of other processes and hidden ones. Returning FALSE stops the enumeration, so when
// several windows match, the first one enumerated wins. Titles are read into 256 bytes, so only
// their first 255 characters are compared. A prefix match compares strlen(s->title) characters:
// "Layer" matches "Layerforge - x".
BOOL CALLBACK MatchWindow(HWND window, LPARAM param) {
  WindowSearch* s = reinterpret_cast<WindowSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != s->pid || !IsWindowVisible(window)) return TRUE;
  char title[256] = "";
  GetWindowTextA(window, title, sizeof title);
  bool match = s->prefix ? std::strncmp(title, s->title, std::strlen(s->title)) == 0
                         : std::strcmp(title, s->title) == 0;
  if (!match) return TRUE;
  s->found = window;
  return FALSE;
}

// Returns false when the message timed out after kMessageMs or the target thread is hung. result
// may be null when the reply does not matter.
bool Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR* result) {
  DWORD_PTR ignored = 0;
  return SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kMessageMs,
                             result ? result : &ignored) != 0;
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

// ORVO_HOME is set in this process's own environment. The child inherits it because no environment
// block is passed, and it stays set for every later Start. The command line is a writable copy
// because CreateProcessA may modify it. The quotes keep a path with spaces as one argument.
bool Program::Start(const std::string& exe, const std::string& home) {
  SetEnvironmentVariableA("ORVO_HOME", home.c_str());
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  std::string command = "\"" + exe + "\"";
  std::vector<char> line(command.begin(), command.end());
  line.push_back('\0');
  return CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        home.c_str(), &startup, &info_) != 0;
}

// With no process, hProcess is null and nothing is closed. A process still running is killed with
// exit code 99 and waited for up to kWaitMs before its handles are closed.
Program::~Program() {
  if (info_.hProcess == nullptr) return;
  if (Running()) {
    TerminateProcess(info_.hProcess, 99);
    WaitForSingleObject(info_.hProcess, kWaitMs);
  }
  CloseHandle(info_.hThread);
  CloseHandle(info_.hProcess);
}

bool Program::WaitExit(DWORD ms) {
  return info_.hProcess != nullptr && WaitForSingleObject(info_.hProcess, ms) == WAIT_OBJECT_0;
}

bool Program::Running() {
  return info_.hProcess != nullptr && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
}

// Searches at least once even when ms is 0. GetTickCount() - start is unsigned, so the elapsed
// time stays right when the tick count wraps.
HWND WaitWindow(DWORD pid, const char* title, bool prefix, DWORD ms) {
  DWORD start = GetTickCount();
  for (;;) {
    WindowSearch search{pid, title, prefix, nullptr};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) {
      // Shown means initialised: give its thread one round trip to settle.
      Send(search.found, WM_NULL, 0, 0, nullptr);
      return search.found;
    }
    if (GetTickCount() - start > ms) return nullptr;
    Sleep(kPollMs);
  }
}

// Returns true at once when the window is already destroyed or hidden.
bool WaitGone(HWND window, DWORD ms) {
  DWORD start = GetTickCount();
  while (IsWindow(window) && IsWindowVisible(window)) {
    if (GetTickCount() - start > ms) return false;
    Sleep(kPollMs);
  }
  return true;
}

HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

bool SetText(HWND dialog, int id, const std::string& text) {
  return Send(Item(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), nullptr);
}

// WM_GETTEXT gets 1024 bytes, so at most 1023 characters come back. A failed send returns "",
// which looks the same as an empty text.
std::string Text(HWND window) {
  char text[1024] = "";
  DWORD_PTR length = 0;
  if (!Send(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), &length)) return "";
  text[sizeof text - 1] = '\0';
  return text;
}

std::string ItemText(HWND dialog, int id) { return Text(Item(dialog, id)); }

bool Click(HWND dialog, int id) { return Send(Item(dialog, id), BM_CLICK, 0, 0, nullptr); }

// A sent BM_CLICK that opens a modal box would keep Send waiting until the box closes or
// kMessageMs runs out.
bool PostClick(HWND dialog, int id) { return PostMessageA(Item(dialog, id), BM_CLICK, 0, 0) != 0; }

bool PostCommand(HWND dialog, int id) {
  return PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, 0), 0) != 0;
}

// BST_INDETERMINATE and a failed send both count as not checked.
bool Checked(HWND dialog, int id) {
  DWORD_PTR state = 0;
  return Send(Item(dialog, id), BM_GETCHECK, 0, 0, &state) && state == BST_CHECKED;
}

// Null when the thread has no focus window or GetGUIThreadInfo fails.
HWND FocusOf(HWND window) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

// EM_GETSEL packs the start into the low word and the end into the high word: 0x00050002 gives
// start 2, end 5.
bool Selection(HWND dialog, int id, DWORD* start, DWORD* end) {
  DWORD_PTR both = 0;
  if (!Send(Item(dialog, id), EM_GETSEL, 0, 0, &both)) return false;
  *start = LOWORD(both);
  *end = HIWORD(both);
  return true;
}

// A failure partway returns the lines read so far.
std::vector<std::string> ListLines(HWND dialog, int id) {
  std::vector<std::string> lines;
  HWND list = Item(dialog, id);
  DWORD_PTR count = 0;
  if (!SendMessageTimeoutW(list, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, kMessageMs, &count)) {
    return lines;
  }
  // LB_ERR (-1) from LB_GETCOUNT is negative as LONG_PTR, so an error reads no lines.
  for (DWORD_PTR i = 0; i < count && static_cast<LONG_PTR>(count) > 0; ++i) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(list, LB_GETTEXTLEN, i, 0, SMTO_ABORTIFHUNG, kMessageMs, &length) ||
        static_cast<LONG_PTR>(length) < 0) {
      break;
    }
    // One extra element holds the terminating NUL that LB_GETTEXT writes.
    std::vector<wchar_t> wide(length + 1, L'\0');
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(wide.data()),
                             SMTO_ABORTIFHUNG, kMessageMs, &got)) {
      break;
    }
    char text[4096] = "";
    WideCharToMultiByte(CP_ACP, 0, wide.data(), -1, text, sizeof text, nullptr, nullptr);
    lines.push_back(text);
  }
  return lines;
}

// Writes "WxH+X+Y" as the request: a window at (100,50)-(740,530) gives "640x480+100+50".
bool Screenshot(const std::string& folder, const std::string& name, HWND window) {
  RECT r;
  if (!GetWindowRect(window, &r)) return false;
  // The whole window is painted again now, and the program's thread has
  // handled everything before; then the last strokes reach the X server.
  RedrawWindow(window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Send(window, WM_NULL, 0, 0, nullptr);
  Sleep(300);
  char geometry[64];
  std::snprintf(geometry, sizeof geometry, "%ldx%ld+%ld+%ld\n", r.right - r.left,
                r.bottom - r.top, r.left, r.top);
  std::string base = folder + "\\" + name;
  if (!WriteFile(base + ".req.tmp", geometry)) return false;
  // The request appears only through the rename, so the script never reads a half-written .req
  // file.
  if (!MoveFileA((base + ".req.tmp").c_str(), (base + ".req").c_str())) return false;
  DWORD start = GetTickCount();
  // A .none answer also returns true, so success does not mean a picture exists.
  while (!Exists(base + ".png") && !Exists(base + ".none")) {
    if (GetTickCount() - start > kWaitMs) return false;
    Sleep(kPollMs);
  }
  return true;
}

// content is cleared first, so a file that cannot be opened leaves it empty. A read error ends the
// loop like the end of the file.
bool ReadFile(const std::string& path, std::string* content) {
  content->clear();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) content->append(buffer, n);
  std::fclose(f);
  return true;
}

// Checking fclose matters: buffered bytes are only written there, so a failed flush returns false.
bool WriteFile(const std::string& path, const std::string& content) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
  return std::fclose(f) == 0 && ok;
}

bool FileExists(const std::string& path) { return Exists(path); }

// Creates only the last folder of path; an existing one counts as success.
bool MakeFolder(const std::string& path) {
  return CreateDirectoryA(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

// The predicate is checked before the deadline, so a condition that already holds returns true
// without sleeping.
bool WaitFor(bool (*predicate)(const std::string&), const std::string& path, DWORD ms) {
  DWORD start = GetTickCount();
  while (!predicate(path)) {
    if (GetTickCount() - start > ms) return false;
    Sleep(kPollMs * 4);
  }
  return true;
}
