// The spots report: for every spot of the period its number of plays, total
// and mean playing time, with "Spot details" every single play, then the
// total spots time.
//
// A SpotTable is the state of one report run and belongs to one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "airtally/run_outputs.h"

class File;
struct ReportSettings;

constexpr int kMaxSpots = 10000;
constexpr size_t kSpotPlayStep = 1630;  // play lists grow by this many places
constexpr uint32_t kNoEnd = 0xFFFFFFFFu;

struct SpotPlay {
  uint32_t day;    // day number of the day file of the start
  uint32_t start;  // ms since midnight
  uint32_t end;    // ms since midnight; kNoEnd while no end has been seen
};

struct SpotEntry {
  std::string name;  // the spelling met first
  std::vector<SpotPlay> plays;
};

struct SpotTable {
  const ReportSettings* settings = nullptr;  // FromTime, ToTime, SpotDetails
  std::vector<SpotEntry> spots;              // sorted by name, A-Z folded to a-z
  uint32_t totalSeconds = 0;                 // whole seconds of all spots written
};

// Empties the table and sets the settings it reads.
void BeginSpotTable(SpotTable* table, const ReportSettings* settings);

// Adds a play when the start lies in the daily window (the first millisecond
// after the end minute included). A new spot beyond kMaxSpots is dropped.
void SpotStarted(SpotTable* table, std::string_view name, uint32_t time, uint32_t day);
// Ends the spot's last play if it has no end yet (whole name, case folded).
void SpotEnded(SpotTable* table, std::string_view name, uint32_t time);
// Ends the last play of every spot that has no end yet.
void EndAllSpots(SpotTable* table, uint32_t time);

// Reads one day file's bytes for the day number given; never reads outside
// data[0, size).
void ScanSpotsLogBytes(SpotTable* table, const uint8_t* data, size_t size, int day);
// Reads the day file at path (its day from the last 12 characters). A file
// that cannot be read adds nothing.
void ScanSpotsLog(SpotTable* table, const char* path);

// Writes the report of the table to out and adds every spot's whole seconds
// to the table's total.
void WriteSpotsReport(SpotTable* table, File* out);

// Reads the days fromDay to toDay of logsdir and writes the report to
// spotsPath through a temporary file put in place once whole, so that a
// failure leaves the previous file as it was. An empty spotsPath does nothing
// and returns kOutputWritten. Returns kOutputWritten, kOutputNotCreated,
// kOutputNotAFile or kOutputNotWritten (run_outputs.h).
OutputResult RunSpotsReport(const ReportSettings& settings, const char* logsdir,
                            const char* spotsPath, int fromDay, int toDay);

// Called with the table of the whole period before the report is written;
// returning false ends the run there (no report written).
using SpotTableVisitor = bool (*)(const SpotTable& table, void* context);

// The same run handing the table to visit first (nullptr: none); with an
// empty spotsPath only visit sees the scan. The report is byte for byte what
// RunSpotsReport writes. Returns what RunSpotsReport returns, with the
// system's code of a failure in *reportError.
OutputResult RunSpotsReportWith(const ReportSettings& settings, const char* logsdir,
                                const char* spotsPath, int fromDay, int toDay,
                                SpotTableVisitor visit, void* context, int* reportError);

// The end of that run for a caller that has scanned the day files into table
// itself (BeginSpotTable, then ScanSpotsLogBytes for every day file in
// order): visit, then the report. Returns what RunSpotsReportWith returns.
OutputResult FinishSpotsReport(SpotTable* table, const char* spotsPath, SpotTableVisitor visit,
                               void* context, int* reportError);
