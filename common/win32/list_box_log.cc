// ListBoxLog: direct on the owner thread, PostMessage from any other.
#include "common/win32/list_box_log.h"

#include <cstring>
#include <memory>

ListBoxLog::ListBoxLog(HWND dialog, int listId)
    : dialog_(dialog), listId_(listId), ownerThread_(GetCurrentThreadId()) {}

void ListBoxLog::AddLine(const char* line, bool atTop) {
  if (GetCurrentThreadId() == ownerThread_) {
    Insert(line, atTop);
    return;
  }
  // The line is copied because the caller's text may be gone before the owner handles the message;
  // if PostMessageA fails, the unique_ptr frees the copy and the line is lost.
  size_t size = std::strlen(line) + 1;
  std::unique_ptr<char[]> copy(new char[size]);
  std::memcpy(copy.get(), line, size);
  if (PostMessageA(dialog_, kMsgLogLine, atTop ? 1 : 0, reinterpret_cast<LPARAM>(copy.get()))) {
    copy.release();  // the owner thread frees it
  }
}

void ListBoxLog::TakePostedLine(WPARAM wParam, LPARAM lParam) {
  // Ownership is taken back at once, so the copy is freed even when lParam is null.
  std::unique_ptr<char[]> line(reinterpret_cast<char*>(lParam));
  if (line) Insert(line.get(), wParam != 0);
}

void ListBoxLog::Insert(const char* line, bool atTop) {
  LPARAM text = reinterpret_cast<LPARAM>(line);
  LRESULT index = atTop ? SendDlgItemMessageA(dialog_, listId_, LB_INSERTSTRING, 0, text)
                        : SendDlgItemMessageA(dialog_, listId_, LB_ADDSTRING, 0, text);
  // Selecting the new line brings it into view; a negative index (LB_ERR or LB_ERRSPACE) skips the
  // selection.
  if (index >= 0) SendDlgItemMessageA(dialog_, listId_, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}
