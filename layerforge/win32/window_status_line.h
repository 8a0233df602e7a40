// The status line (static 1002 of the main dialog) for the watcher. The
// watcher's texts are kept under a lock and the owner thread is told with
// kMsgStatusChanged; the dialog procedure then calls ShowPending, which alone
// writes the control. Only the newest text is shown.
#pragma once

#include <windows.h>

#include <mutex>

#include "layerforge/watcher.h"

constexpr UINT kMsgStatusChanged = WM_APP + 2;

class WindowStatusLine : public StatusLine {
 public:
  // Made on the thread that owns the dialog.
  WindowStatusLine(HWND dialog, int staticId);
  // Any thread.
  void SetStatus(const char* text) override;
  // Owner thread, on kMsgStatusChanged.
  void ShowPending();

 private:
  HWND dialog_;
  int staticId_;
  DWORD ownerThread_;
  std::mutex mutex_;
  char pending_[512] = "";
};
