// The report program's run: load the settings, show the main dialog, save
// the settings, open the reports when asked. User-interface thread.
#pragma once

#include "airtally/report_open.h"

// One run of the program on the process-wide settings; returns 0.
// viewer opens a report (the desktop's viewer; self-tests record instead).
int RunAirtallyProgram(ReportViewer viewer = StartReportViewer);
