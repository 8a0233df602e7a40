// The report program's start-up and shut-down around its dialog.
// User-interface thread.
#include "airtally/gtk/airtally_program.h"

#include "airtally/exports/exports_dialog.h"
#include "airtally/gtk/report_window.h"
#include "airtally/report_settings.h"

int RunAirtallyProgram(ReportViewer viewer) {
  LoadReportSettings(&g_reportSettings);
  LoadExportSettings(&g_exportSettings);
  int result = RunReportWindow(&g_reportSettings);
  SaveReportSettings(&g_reportSettings);
  OpenReports(g_reportSettings, result, viewer);
  return 0;
}
