// WindowStatusLine: the pending text under a mutex, one message per change.
#include "layerforge/win32/window_status_line.h"

#include "common/text_util.h"

// ownerThread_ records the constructing thread, so SetStatus can later tell whether the caller may
// write the control itself or must post to the dialog.
WindowStatusLine::WindowStatusLine(HWND dialog, int staticId)
    : dialog_(dialog), staticId_(staticId), ownerThread_(GetCurrentThreadId()) {}

void WindowStatusLine::SetStatus(const char* text) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    CopyText(pending_, text);
  }
  // On the owner thread the text is shown at once; other threads post kMsgStatusChanged, and
  // several posts before the first is handled each show whatever text is pending then.
  if (GetCurrentThreadId() == ownerThread_) {
    ShowPending();
  } else {
    PostMessageA(dialog_, kMsgStatusChanged, 0, 0);
  }
}

void WindowStatusLine::ShowPending() {
  // Copies under the lock and calls SetDlgItemTextA after releasing it, so the lock is never held
  // across the window call.
  char text[sizeof pending_];
  {
    std::lock_guard<std::mutex> lock(mutex_);
    CopyText(text, pending_);
  }
  SetDlgItemTextA(dialog_, staticId_, text);
}
