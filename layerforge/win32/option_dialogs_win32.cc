// The Options menu's dialogs, settings (102) and audio processing (104): one
// dialog procedure hands every message to the dialog's logic, which the
// dialog's parameter names.
#include "common/win32/hwnd_controls.h"
#include "common/win32/layout_template.h"
#include "common/win32/win32_choosers.h"
#include "layerforge/audio_dialog.h"
#include "layerforge/dialog_layout.h"
#include "layerforge/settings_dialog.h"
#include "layerforge/win32/main_dialog_win32.h"

namespace {

// One constant per dialog is passed as the dialog parameter and kept in DWLP_USER, so one
// procedure serves both dialogs.
struct DialogLogic {
  void (*init)(DialogControls* controls);
  // Handles a command; true when the dialog is to end.
  bool (*command)(DialogControls* controls, int id, HWND window);
};

// Adapts ChooseFolder to the untyped owner that the settings logic passes back.
bool ChooseFolderFor(void* owner, const char* caption, char* path, size_t capacity) {
  return ChooseFolder(static_cast<HWND>(owner), caption, path, capacity);
}

constexpr DialogLogic kSettingsLogic = {
    SettingsDialogInit, [](DialogControls* controls, int id, HWND window) {
      return SettingsDialogCommand(controls, id, ChooseFolderFor, window);
    }};
constexpr DialogLogic kAudioLogic = {
    AudioDialogInit,
    [](DialogControls* controls, int id, HWND) { return AudioDialogCommand(controls, id); }};

BOOL OnInitDialog(HWND window, const DialogLogic* logic) {
  // Stored before init runs, so every later WM_COMMAND finds the logic.
  SetWindowLongPtrA(window, DWLP_USER, reinterpret_cast<LONG_PTR>(logic));
  HwndControls controls(window);
  logic->init(&controls);
  return TRUE;
}

void OnCommand(HWND window, int id, int code) {
  // Button clicks pass, and so do OK and Cancel with any code. Other notifications from edit
  // fields stop here.
  if (code != BN_CLICKED && id != kIdOk && id != kIdCancel) return;  // edit notifications
  auto* logic = reinterpret_cast<const DialogLogic*>(GetWindowLongPtrA(window, DWLP_USER));
  // A command arriving before WM_INITDIALOG has stored the logic finds null and is ignored.
  if (logic == nullptr) return;
  HwndControls controls(window);
  if (logic->command(&controls, id, window)) EndDialog(window, id);
}

INT_PTR CALLBACK OptionDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(window, reinterpret_cast<const DialogLogic*>(lParam));
    case WM_COMMAND:
      OnCommand(window, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void RunSettingsDialog(HINSTANCE instance, HWND owner) {
  // The pointer is to a namespace-scope constant, so it stays valid for the whole life of the
  // dialog.
  RunLayoutDialog(instance, SettingsDialogLayout(), owner, OptionDialogProc,
                  reinterpret_cast<LPARAM>(&kSettingsLogic));
}

void RunAudioDialog(HINSTANCE instance, HWND owner) {
  RunLayoutDialog(instance, AudioDialogLayout(), owner, OptionDialogProc,
                  reinterpret_cast<LPARAM>(&kAudioLogic));
}
