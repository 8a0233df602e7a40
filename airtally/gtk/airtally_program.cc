// The report program's start-up and shut-down around its dialog.
// User-interface thread.
#include "airtally/gtk/airtally_program.h"

#include "airtally/exports/exports_dialog.h"
#include "airtally/gtk/report_window.h"
#include "airtally/report_settings.h"

int RunAirtallyProgram(ReportViewer viewer) {
  (void)LoadReportSettings(&g_reportSettings);  // without Orvo.cnf the defaults stand
  LoadExportSettings(&g_exportSettings);
  int result = RunReportWindow(&g_reportSettings);
  // A failed save is not told: the program ends, as it always has.
  (void)SaveReportSettings(&g_reportSettings);
  OpenReports(g_reportSettings, result, viewer);
  return 0;
}
