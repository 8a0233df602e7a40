// Driving another process's dialogs with window messages, for the Wine tests
// of the Windows programs: start a program, find its windows once they are
// visible, type into edits, click buttons, read texts, check boxes, the focus
// and the list box, and ask the shell script around the driver for a
// screenshot. Every wait has a deadline, and every message that could block
// goes with SendMessageTimeout, so a stuck dialog fails a test instead of
// hanging it. One thread.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

constexpr DWORD kWaitMs = 20000;     // for a window to appear or go
constexpr DWORD kMessageMs = 15000;  // for one message to be handled

// A started program; ends it (TerminateProcess) if it still runs when dropped.
class Program {
 public:
  // Starts exe in folder home (the child's ORVO_HOME). False when it cannot.
  bool Start(const std::string& exe, const std::string& home);
  ~Program();
  DWORD Id() const { return info_.dwProcessId; }
  // Waits for the process to end; false after the deadline.
  bool WaitExit(DWORD ms = kWaitMs);
  bool Running();

 private:
  PROCESS_INFORMATION info_ = {};
};

// The visible top-level window of process pid titled title (prefix match when
// prefix is true), waited for up to ms; nullptr after the deadline.
HWND WaitWindow(DWORD pid, const char* title, bool prefix = false, DWORD ms = kWaitMs);
// Waits until window is no longer a window (or hidden); false after the deadline.
bool WaitGone(HWND window, DWORD ms = kWaitMs);

HWND Item(HWND dialog, int id);
bool SetText(HWND dialog, int id, const std::string& text);
std::string Text(HWND window);
std::string ItemText(HWND dialog, int id);
// BM_CLICK, waiting for it to be handled (for clicks that open no modal box).
bool Click(HWND dialog, int id);
// BM_CLICK posted: for clicks that open a modal box or end the dialog.
bool PostClick(HWND dialog, int id);
// WM_COMMAND posted, as a menu item sends it.
bool PostCommand(HWND dialog, int id);
bool Checked(HWND dialog, int id);
// The control of the window's thread that has the keyboard focus.
HWND FocusOf(HWND window);
// The selection of an edit: start and end.
bool Selection(HWND dialog, int id, DWORD* start, DWORD* end);
// All lines of a list box, read through the W API and converted to the
// system code page.
std::vector<std::string> ListLines(HWND dialog, int id);

// Asks the script around the driver for a screenshot of window's rectangle,
// saved as <folder>\<name>.png; waits until it is there (or the script says
// it cannot take one). False after the deadline.
bool Screenshot(const std::string& folder, const std::string& name, HWND window);

// Files.
bool ReadFile(const std::string& path, std::string* content);
bool WriteFile(const std::string& path, const std::string& content);
bool FileExists(const std::string& path);
bool MakeFolder(const std::string& path);
// Waits until predicate(path) holds, polling; false after the deadline.
bool WaitFor(bool (*predicate)(const std::string&), const std::string& path, DWORD ms);
