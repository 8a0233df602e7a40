// The Exports dialog over the Win32 dialog manager. Each message goes to one
// short handler; every decision is the dialog logic's.
#include "airtally/win32/exports_dialog_win32.h"

#include <string>

#include "airtally/exports/exports_dialog.h"
#include "common/path.h"
#include "common/win32/hwnd_controls.h"
#include "common/win32/layout_template.h"
#include "common/win32/win32_choosers.h"

namespace {

// Reached by the dialog procedure through DWLP_USER; controls stays unbound until WM_INITDIALOG.
struct ExportsDialog {
  HwndControls controls{nullptr};
};

// row indexes kExportSettingRows. The edit's current text seeds the chooser, and the edit changes
// only when the user makes a choice.
void OnBrowse(ExportsDialog* d, int row) {
  const ExportSettingRow& r = kExportSettingRows[row];
  int edit = ExportControlId(row);
  char path[kPathSize];
  HWND owner = d->controls.Dialog();
  d->controls.GetText(edit, path, sizeof path);
  if (r.kind == ExportSettingKind::kFolder) {
    if (ChooseFolder(owner, r.label, path, sizeof path)) d->controls.SetText(edit, path);
  } else if (ChooseSaveFile(owner, r.label, "CSV files (*.csv)", "*.csv", path, sizeof path) > 0) {
    d->controls.SetText(edit, path);
  }
}

void OnSave(ExportsDialog* d) {
  std::string message;
  int result = ExportsDialogSave(&d->controls, &message);
  // Any nonzero result shows its message. Zero or below also closes the dialog with 1, while a
  // positive result leaves it open.
  if (result != 0) {
    MessageBoxA(d->controls.Dialog(), message.c_str(), "Exports", MB_OK | MB_ICONWARNING);
  }
  if (result <= 0) EndDialog(d->controls.Dialog(), 1);
}

INT_PTR CALLBACK ExportsDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* d = reinterpret_cast<ExportsDialog*>(lParam);
    // Stored first; messages that arrive before WM_INITDIALOG read nullptr and return FALSE.
    SetWindowLongPtrA(window, DWLP_USER, lParam);
    d->controls = HwndControls(window);
    ExportsDialogFill(&d->controls, g_exportSettings);
    return TRUE;
  }
  auto* d = reinterpret_cast<ExportsDialog*>(GetWindowLongPtrA(window, DWLP_USER));
  if (d == nullptr || message != WM_COMMAND) return FALSE;
  int id = LOWORD(wParam);
  // A negative row means the control is not a browse button; a browse button acts only on a click.
  int row = ExportBrowseRow(id);
  if (row >= 0) {
    if (HIWORD(wParam) == BN_CLICKED) OnBrowse(d, row);
  } else if (id == IDOK) {
    OnSave(d);
  } else if (id == IDCANCEL) {
    EndDialog(window, 0);
  }
  return TRUE;
}

}  // namespace

void AddExportsToSystemMenu(HWND window) {
  HMENU menu = GetSystemMenu(window, FALSE);
  if (menu == nullptr) return;
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, kSysCommandExports, "Exports...");
}

int RunExportsDialog(HINSTANCE instance, HWND owner) {
  ExportsDialog state;
  INT_PTR result = RunLayoutDialog(instance, ExportsDialogLayout(), owner, ExportsDialogProc,
                                   reinterpret_cast<LPARAM>(&state));
  // Only EndDialog with 1, after a save, gives 1; cancel, the close box or a failed
  // RunLayoutDialog give 0.
  return result == 1 ? 1 : 0;
}

void ShowExportRunMessage(HWND owner) {
  bool failed = false;
  std::string message = TakeExportRunMessage(&failed);
  // An empty message means no export was asked for, so nothing is shown.
  if (message.empty()) return;
  MessageBoxA(owner, message.c_str(), "Exports",
              MB_OK | (failed ? MB_ICONWARNING : MB_ICONINFORMATION));
}
