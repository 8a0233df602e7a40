// Dialog 102: every message to the settings logic, which owns the binder.
#include <iterator>

#include "common/win32/hwnd_controls.h"
#include "common/win32/win32_choosers.h"
#include "layerforge/dialog_layout.h"
#include "layerforge/settings_dialog.h"
#include "common/win32/layout_template.h"
#include "layerforge/win32/main_dialog_win32.h"

namespace {

// Casts the untyped owner back to the HWND that OnCommand passed in, so the folder chooser is
// owned by this dialog.
bool ChooseFolderFor(void* owner, const char* caption, char* path, size_t capacity) {
  return ChooseFolder(static_cast<HWND>(owner), caption, path, capacity);
}

BOOL OnInitDialog(HWND window) {
  HwndControls controls(window);
  SettingsDialogInit(&controls);
  return TRUE;
}

void OnCommand(HWND window, int id, int code) {
  // Only button clicks, plus OK and Cancel with any code, reach the logic. Edit notifications are
  // dropped.
  if (code != BN_CLICKED && id != kIdOk && id != kIdCancel) return;  // edit notifications
  HwndControls controls(window);
  // The logic gets fresh controls over this window and the chooser callback. A true result ends
  // the dialog with the command id.
  if (SettingsDialogCommand(&controls, id, ChooseFolderFor, window)) EndDialog(window, id);
}

INT_PTR CALLBACK SettingsDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(window);
    case WM_COMMAND:
      OnCommand(window, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void RunSettingsDialog(HINSTANCE instance, HWND owner) {
  // No parameter is passed, because SettingsDialogProc calls the settings logic directly.
  RunLayoutDialog(instance, SettingsDialogLayout(), owner, SettingsDialogProc, 0);
}
