// The log list on a Win32 list box. Lines logged on the thread that owns the
// list box go in at once; lines from other threads (the converter's watcher)
// are handed over with PostMessage as kMsgLogLine and put in by the owner
// when its dialog procedure passes the message to TakePostedLine. No other
// thread ever touches the control.
#pragma once

#include <windows.h>

#include "common/log_list.h"

// The window message that carries one line: wParam 1 = insert at the top,
// lParam = the line, a heap copy that TakePostedLine frees.
constexpr UINT kMsgLogLine = WM_APP + 1;

class ListBoxLog : public LogSink {
 public:
  // Made on the thread that owns the dialog.
  ListBoxLog(HWND dialog, int listId);
  // Any thread.
  void AddLine(const char* line, bool atTop) override;
  // Owner thread: puts in and frees a line that came with kMsgLogLine.
  void TakePostedLine(WPARAM wParam, LPARAM lParam);

 private:
  void Insert(const char* line, bool atTop);
  HWND dialog_;
  int listId_;
  DWORD ownerThread_;
};
