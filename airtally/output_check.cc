// Report outputs against the run's inputs. See output_check.h.
#include "airtally/output_check.h"

#include "airtally/log_scan.h"
#include "airtally/report_settings.h"
#include "platform/file_identity.h"

namespace {

// Context for the day-file walk: the report path, and whether any day file has matched it.
struct DayFileSearch {
  const char* path;
  bool found;
};

}  // namespace

OutputClash CheckReportOutput(const ReportSettings& s, const char* path, const char* other) {
  if (path == nullptr || path[0] == '\0') return OutputClash::kNone;
  // The other report is checked first, so a path that clashes with both is reported as
  // kOtherReport. Only a SameFile result of 1 counts as a clash.
  if (other != nullptr && other[0] != '\0' && SameFile(path, other) == 1) {
    return OutputClash::kOtherReport;
  }
  DayFileSearch search{path, false};
  ForEachDayFile(
      s.Logsdir, s.FromDate, s.ToDate,
      [](const char* dayFile, void* context) {
        auto* found = static_cast<DayFileSearch*>(context);
        // After a match, SameFile is not called again, but the walk still covers every day of the
        // period.
        if (!found->found && SameFile(dayFile, found->path) == 1) found->found = true;
      },
      &search);
  return search.found ? OutputClash::kDayFile : OutputClash::kNone;
}

const char* OutputClashText(OutputClash clash) {
  switch (clash) {
    case OutputClash::kNone:
      return "";
    case OutputClash::kDayFile:
      return "one of the period's day files";
    case OutputClash::kOtherReport:
      return "the same file as the other report";
  }
  return "";
}
