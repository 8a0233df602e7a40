// The report outputs never overwrite the inputs of the same run: a report path
// that names one of the period's day files, or the same file as the other
// report, is refused before anything is written. Pure checks on the settings
// and the file system; any thread.
#pragma once

struct ReportSettings;

enum class OutputClash {
  kNone,
  kDayFile,      // the path is one of the day files of the period
  kOtherReport,  // the path is the same file as the other report
};

// Checks path against the day files of the period FromDate..ToDate in
// logsdir and, when other is not empty, against other. Empty paths never
// clash. Files compare by identity where both exist, by name otherwise.
OutputClash CheckReportOutput(const ReportSettings& settings, const char* path,
                              const char* other);

// A short text for messages: "one of the period's day files" or "the same
// file as the other report"; empty for kNone.
const char* OutputClashText(OutputClash clash);
