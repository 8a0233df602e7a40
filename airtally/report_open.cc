// Starting the viewers on the reports. The path is always handed over as one
// argument: quoted on the Windows command line, never through a shell.
#include "airtally/report_open.h"

#include "airtally/report_settings.h"
#include "common/path.h"
#include "platform/process.h"

namespace {
constexpr size_t kViewerPathCapacity = kPathSize;
}  // namespace

int StartReportViewer(const char* program, const char* path) {
#ifdef _WIN32
  // Notepad by its full path in the Windows folder: a program of that name
  // beside ours or in the current folder is never started instead.
  char full[kViewerPathCapacity];
  if (SystemProgramPath(program, full, sizeof full) != 0) return -1;
  const char* args[] = {path, nullptr};
  return StartDetached(full, args);
#else
  (void)program;
  return OpenInViewer(path);
#endif
}

int OpenReports(const ReportSettings& settings, int dialogResult, ReportViewer viewer) {
  if (settings.Openfiles == 0 || dialogResult != 1) return 0;
  int asked = 0;
  if (settings.Spots[0] != '\0') {
    viewer("notepad.exe", settings.Spots);
    ++asked;
  }
  if (settings.Songs[0] != '\0') {
    viewer("notepad", settings.Songs);
    ++asked;
  }
  return asked;
}
