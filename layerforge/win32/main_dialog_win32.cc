// Dialog 101: the status line, the log list and the Options menu. Each message
// goes to one short handler. The watcher's lines and status texts arrive as
// kMsgLogLine and kMsgStatusChanged and are put into the controls here, on
// the thread that owns them.
#include "layerforge/win32/main_dialog_win32.h"

#include <iterator>
#include <memory>

#include "common/win32/dialog_template.h"
#include "common/win32/list_box_log.h"
#include "layerforge/converter_app.h"
#include "layerforge/dialog_layout.h"
#include "common/win32/layout_template.h"
#include "layerforge/win32/window_status_line.h"

namespace {

constexpr int kListScrollWidth = 1000;  // pixels

struct MainWindow {
  HINSTANCE instance;
  std::unique_ptr<ListBoxLog> log;
  std::unique_ptr<WindowStatusLine> status;
};

HMENU BuildMainMenu() {
  const MenuLayout& menu = MainMenuLayout();
  TemplateMenuItem items[8];
  size_t count = 0;
  for (size_t i = 0; i < menu.itemCount && count < std::size(items); ++i) {
    items[count++] = TemplateMenuItem{menu.items[i].text, menu.items[i].command};
  }
  return BuildPopupMenuBar(menu.popupText, items, count);
}

BOOL OnInitDialog(HWND window, LPARAM param) {
  MainWindow* w = reinterpret_cast<MainWindow*>(param);
  SetWindowLongPtrA(window, DWLP_USER, param);
  SetWindowTextA(window, ProgramTitle());
  AttachMenuKeepingClientSize(window, BuildMainMenu());
  SendDlgItemMessageA(window, kIdLogList, LB_SETHORIZONTALEXTENT, kListScrollWidth, 0);
  w->log = std::make_unique<ListBoxLog>(window, kIdLogList);
  w->status = std::make_unique<WindowStatusLine>(window, kIdStatus);
  MainWindowStarted(w->log.get(), w->status.get());
  StartWatcherThread();
  return TRUE;
}

void OnAbout(HWND window) {
  MessageBoxA(window, kAboutText, kAboutCaption, MB_OK | MB_ICONINFORMATION);
}

void OnClose(HWND window) {
  MainWindowClosing();
  EndDialog(window, 0);
}

void OnCommand(MainWindow* w, HWND window, int id) {
  switch (id) {
    case kCmdSettings:
      RunSettingsDialog(w->instance, window);
      break;
    case kCmdAudio:
      RunAudioDialog(w->instance, window);
      break;
    case kCmdAbout:
      OnAbout(window);
      break;
    case kIdCancel:
      OnClose(window);
      break;
    default:
      break;
  }
}

INT_PTR CALLBACK MainDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return OnInitDialog(window, lParam);
  MainWindow* w = reinterpret_cast<MainWindow*>(GetWindowLongPtrA(window, DWLP_USER));
  if (w == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND:
      OnCommand(w, window, LOWORD(wParam));
      return TRUE;
    case kMsgLogLine:
      w->log->TakePostedLine(wParam, lParam);
      return TRUE;
    case kMsgStatusChanged:
      w->status->ShowPending();
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

int RunMainDialog(HINSTANCE instance) {
  // The window record is never destroyed: the watcher keeps running until the
  // process has ended and may hand lines to the log list and the status line
  // after the dialog (their messages then go nowhere and the lines are freed).
  static MainWindow& window = *new MainWindow;
  window.instance = instance;
  RunLayoutDialog(instance, MainDialogLayout(), nullptr, MainDialogProc,
                  reinterpret_cast<LPARAM>(&window));
  return 0;
}
