// The report program's main dialog (101) on Win32: the template is built from
// kReportDialogLayout, and the dialog procedure binds the controls to the
// dialog logic of report_dialog.h. User-interface thread.
#pragma once

#include <windows.h>

struct ReportSettings;

// Shows the dialog modally without an owner, filled from settings. Returns 1
// when the reports were created, 0 after "Cancel" or the close box.
int RunReportDialog(HINSTANCE instance, ReportSettings* settings);
