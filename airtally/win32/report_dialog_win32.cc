// Dialog 101 over the Win32 dialog manager. Each message goes to one short
// handler; every decision is the dialog logic's.
#include "airtally/win32/report_dialog_win32.h"

#include <iterator>

#include "airtally/exports/exports_dialog.h"
#include "airtally/report_dialog.h"
#include "airtally/report_dialog_layout.h"
#include "airtally/report_settings.h"
#include "airtally/win32/exports_dialog_win32.h"
#include "common/win32/layout_template.h"
#include "common/win32/hwnd_controls.h"
#include "common/win32/win32_choosers.h"

namespace {

// settings points at the caller's ReportSettings for the dialog's whole life; Create and Cancel
// hand it to the dialog logic.
struct ReportDialog {
  HINSTANCE instance;
  ReportSettings* settings;
  HwndControls controls{nullptr};
};

// The wait cursor is on from the start of the first report to the end of the last.
OutputResult RunSpotsWaiting(const ReportSettings& s, const char* logsdir, const char* path,
                             int from, int to) {
  // The spots runner turns the wait cursor on and the songs runner turns it off again; both pass
  // their work to kExportingRunners.
  SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  return kExportingRunners.spots(s, logsdir, path, from, to);
}
OutputResult RunSongsWaiting(const ReportSettings& s, const char* logsdir, const char* path,
                             int from, int to) {
  OutputResult result = kExportingRunners.songs(s, logsdir, path, from, to);
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  return result;
}
// Given to ReportDialogCreate in place of kExportingRunners, so that only the cursor differs.
constexpr ReportRunners kWaitingRunners = {RunSpotsWaiting, RunSongsWaiting};

void OnBrowse(ReportDialog* d, const BrowseAction& action) {
  char path[kPathSize];
  HWND owner = d->controls.Dialog();
  // For a folder, the edit's text seeds the chooser. Either kind of choice goes through
  // ReportDialogApplyChoice, which decides what the controls get.
  if (action.folder) {
    d->controls.GetText(action.editId, path, sizeof path);
    if (ChooseFolder(owner, action.caption, path, sizeof path)) {
      ReportDialogApplyChoice(&d->controls, action, path);
    }
  } else if (ChooseSaveFile(owner, action.caption, action.filter, action.pattern, path,
                            sizeof path) > 0) {
    ReportDialogApplyChoice(&d->controls, action, path);
  }
}

void OnCreate(ReportDialog* d) {
  // Only a result of 1 shows the export message and closes with 1; any other result keeps the
  // dialog open.
  if (ReportDialogCreate(&d->controls, d->settings, kWaitingRunners) == 1) {
    ShowExportRunMessage(d->controls.Dialog());
    EndDialog(d->controls.Dialog(), 1);
  }
}

void OnCancel(ReportDialog* d) {
  // ReportDialogCancel gets the settings before the dialog closes with 0.
  ReportDialogCancel(&d->controls, d->settings);
  EndDialog(d->controls.Dialog(), 0);
}

BOOL OnInitDialog(HWND window, LPARAM param) {
  ReportDialog* d = reinterpret_cast<ReportDialog*>(param);
  SetWindowLongPtrA(window, DWLP_USER, param);
  d->controls = HwndControls(window);
  ReportDialogFill(&d->controls, *d->settings);
  // Added once, when the dialog opens, so the Exports item appears in this window's system menu.
  AddExportsToSystemMenu(window);
  return TRUE;  // the dialog manager sets the default focus
}

void OnCommand(ReportDialog* d, int id, int code) {
  if (const BrowseAction* action = ReportDialogBrowseAction(id)) {
    if (code == BN_CLICKED) OnBrowse(d, *action);
  } else if (id == kIdCreate) {
    OnCreate(d);
  } else if (id == kIdCancel) {
    OnCancel(d);
  } else if (id == kIdFromDate || id == kIdToDate || id == kIdFromTime || id == kIdToTime) {
    if (code == EN_CHANGE) ReportDialogEditChanged(&d->controls, id);
  }
}

INT_PTR CALLBACK ReportDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return OnInitDialog(window, lParam);
  ReportDialog* d = reinterpret_cast<ReportDialog*>(GetWindowLongPtrA(window, DWLP_USER));
  if (d == nullptr) return FALSE;
  if (message == WM_COMMAND) {
    OnCommand(d, LOWORD(wParam), HIWORD(wParam));
    return TRUE;
  }
  // The system uses the low four bits of a WM_SYSCOMMAND wParam, so they are masked off before the
  // comparison.
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == kSysCommandExports) {
    RunExportsDialog(d->instance, window);
    // A result of 0 marks the system command as handled.
    SetWindowLongPtrA(window, DWLP_MSGRESULT, 0);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

int RunReportDialog(HINSTANCE instance, ReportSettings* settings) {
  ReportDialog state{instance, settings};
  INT_PTR result = RunLayoutDialog(instance, kReportDialogLayout, nullptr, ReportDialogProc,
                                   reinterpret_cast<LPARAM>(&state));
  // Gives 1 only when OnCreate ended the dialog with 1.
  return result == 1 ? 1 : 0;
}
