// Dialog 104: every message to the audio processing logic.
#include "common/win32/hwnd_controls.h"
#include "common/win32/layout_template.h"
#include "layerforge/audio_dialog.h"
#include "layerforge/dialog_layout.h"
#include "layerforge/win32/main_dialog_win32.h"

namespace {

BOOL OnInitDialog(HWND window) {
  HwndControls controls(window);
  AudioDialogInit(&controls);
  return TRUE;
}

void OnCommand(HWND window, int id, int code) {
  // Only button clicks reach the logic, plus OK and Cancel with any notification code. Edit-change
  // notifications are dropped.
  if (code != BN_CLICKED && id != kIdOk && id != kIdCancel) return;  // edit notifications
  HwndControls controls(window);
  // A new HwndControls wraps the window for each message. When the logic returns true, the modal
  // dialog ends with the command id as its result.
  if (AudioDialogCommand(&controls, id)) EndDialog(window, id);
}

INT_PTR CALLBACK AudioDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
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

void RunAudioDialog(HINSTANCE instance, HWND owner) {
  // No dialog parameter is passed, because this procedure calls the audio logic directly.
  RunLayoutDialog(instance, AudioDialogLayout(), owner, AudioDialogProc, 0);
}
