// The exports written from the spots report's table: the spots export (one
// CSV row per spot play, spots in the report's order, each spot's plays in
// the order of their starts) and the as-run proofs, one CSV and one printable
// HTML page per advertiser: a spot name, or the spots whose names share the
// prefix before the AsRunGroup text. Main thread, after the scan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CsvFormat;
struct ExportChoices;
struct ReportSettings;
struct SpotTable;

// The date, start, duration and seconds cells of every spot play of a table,
// made once for the spots export, the as-run CSV files and the as-run pages:
// per play the cells joined by the delimiter as a CSV row holds them
// ("date,start,duration,seconds"; "date,start,," without an end), from which
// a page takes the date and the times.
struct AiredCells {
  struct Play {
    size_t at;       // into bytes
    uint8_t size;    // of all the cells, delimiters included
    uint8_t date;    // the date's length; the start follows a delimiter after it
    uint8_t start;   // the start's length; the duration follows as the start does
    uint8_t length;  // the duration's length (0 without an end)
  };
  bool made = false;          // false: the format quotes these cells; each writer makes its own
  std::string bytes;
  std::vector<Play> plays;    // in the table's order: its spots', each spot's in turn
  std::vector<size_t> first;  // per spot of the table, its first play in plays
};
// The cells of the table's plays in format; none (made false) when the
// format quotes them (MadeCellsQuoted, csv_writer.h).
AiredCells MakeAiredCells(const SpotTable& table, const CsvFormat& format);

// Returns 0, what CsvWriter::Open or CsvWriter::Close return on a failure,
// with the system's code in *error. aired: MakeAiredCells(table, format).
[[nodiscard]] int WriteSpotExport(const SpotTable& table, const AiredCells& aired,
                                  const char* path, const CsvFormat& format, int* error);

struct AsRunProof {
  std::string advertiser;     // as logged (the spot name met first, or its prefix)
  std::vector<size_t> spots;  // indexes into the table, in its order
  std::string csvPath;        // folder + file name made from the advertiser
  std::string htmlPath;
};

// The advertisers of the table and their files in folder: a file name is the
// advertiser with the characters no file name may hold replaced by '_' (on
// Linux converted to UTF-8 from the logs' code page), numbered " (2)", " (3)"
// when two would share one name.
std::vector<AsRunProof> PlanAsRunProofs(const SpotTable& table, const char* folder,
                                        const ExportChoices& choices);

// Totals of one proof, as its page shows them.
struct AsRunTotals {
  uint32_t plays = 0;
  uint32_t missedEnds = 0;
  uint64_t milliseconds = 0;  // of the plays with an end
};

// Writes the CSV, then the page. Returns 0 or the first failure as
// WriteSpotExport does; *failedPath names the file that failed. aired:
// MakeAiredCells(table, choices.format).
[[nodiscard]] int WriteAsRunProof(const SpotTable& table, const AiredCells& aired,
                                  const AsRunProof& proof, const ExportChoices& choices,
                                  const ReportSettings& settings, AsRunTotals* totals, int* error,
                                  std::string* failedPath);
