// Airtally's Windows entry: loads the settings from Orvo.cnf, shows the main
// dialog, saves the settings and opens the reports in Notepad when asked.
// The command line is ignored; the exit code is always 0. One thread.
#include <windows.h>

#include "airtally/exports/exports_dialog.h"
#include "airtally/report_open.h"
#include "airtally/report_settings.h"
#include "airtally/win32/report_dialog_win32.h"
#include "common/win32/win32_hooks.h"
#include "platform/library.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  RestrictLibrarySearch();
  InstallWin32Hooks();
  (void)LoadReportSettings(&g_reportSettings);  // without Orvo.cnf the defaults stand
  LoadExportSettings(&g_exportSettings);
  int result = RunReportDialog(instance, &g_reportSettings);
  // A failed save is not told: the program ends, as it always has.
  (void)SaveReportSettings(&g_reportSettings);
  OpenReports(g_reportSettings, result);
  return 0;
}
