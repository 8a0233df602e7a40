// Opening the two reports in the system's text viewer after a run, as the
// program does at its end when "Open files when done" is set. Viewers are
// started detached and never waited for. Any thread.
#pragma once

struct ReportSettings;

// Starts one viewer on one report; program is the Windows viewer's name
// ("notepad.exe" for the spots report, "notepad" for the songs report) and is
// ignored where the desktop's viewer is used. Returns 0 when started.
using ReportViewer = int (*)(const char* program, const char* path);
int StartReportViewer(const char* program, const char* path);

// When Openfiles is set and the dialog created the reports (dialogResult 1):
// opens the spots report, then the songs report, each only when its path is
// not empty. Results are not looked at. Returns how many viewers were asked.
int OpenReports(const ReportSettings& settings, int dialogResult,
                ReportViewer viewer = StartReportViewer);
