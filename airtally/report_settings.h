// The report program's thirteen settings, their configuration keys and
// defaults, and loading and saving them through the configuration store.
//
// One ReportSettings record is the whole input of a report run besides the day
// files. The program keeps one process-wide record; tests and the command-line
// front end may use their own. Single-threaded: the record is read and written
// by the user-interface thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/path.h"

struct ReportSettings {
  char Logsdir[kPathSize];     // folder of the day files
  char Spots[kPathSize];       // spots report path; empty: no spots report
  char Songs[kPathSize];       // songs report path; empty: no songs report
  int32_t Openfiles;           // non-zero: open both reports after a run
  int32_t Onlytop;             // non-zero: songs report holds only the Top list and total
  int32_t Top;                 // 100, 1000 or 1000000 ("All"); 0 reads as 100
  int32_t SpotDetails;         // non-zero: the spots report lists every play
  int32_t FromDate;            // day number of the first day
  int32_t ToDate;              // day number of the last day
  int32_t FromTime;            // minutes+1 value, start of the daily window
  int32_t ToTime;              // minutes+1 value, end of the daily window
  char DataFolder[kPathSize];  // folder of Songs.db
  int32_t DumpFields;          // catalogue fields added to song texts (bits below)
};

// DumpFields bits.
constexpr int kDumpFile = 1;
constexpr int kDumpCompilation = 2;
constexpr int kDumpMusic = 4;
constexpr int kDumpLyrics = 8;
constexpr int kDumpType = 16;
constexpr int kDumpMisc = 32;

constexpr int kTopAll = 1000000;

// The process-wide record the program's dialog works on.
extern ReportSettings g_reportSettings;

// One row per setting, in the order they are read and written.
struct ReportSettingKey {
  const char* key;  // "Airtally/..." or "Airtaly/..."
  int flags;        // CFG_STRING or CFG_INT
  size_t offset;    // of the field in ReportSettings
};
constexpr int kReportSettingCount = 13;
extern const ReportSettingKey kReportSettingKeys[kReportSettingCount];

// The defaults that hold when a key is absent: on Windows the two folders on
// the station's file server, elsewhere empty folders; Openfiles 1; the rest
// empty or 0.
void SetDefaultReportSettings(ReportSettings* settings);

// Sets the defaults, then reads every key present in the configuration file
// (nullptr: "Orvo.cnf" in the home folder). Returns 0 when the file was read,
// -1 when it could not be (the defaults then stand).
[[nodiscard]] int LoadReportSettings(ReportSettings* settings, const char* configName = nullptr);

// Reads the file again, writes all thirteen keys in table order (a key the
// file lacks is appended at its end), then the export paths when exports is
// given, and saves it, keeping every other key. Returns 0 when saved, -1
// otherwise.
struct ExportSettings;
[[nodiscard]] int SaveReportSettings(ReportSettings* settings, const char* configName = nullptr,
                       ExportSettings* exports = nullptr);
