// The exports written from the spots report's table: the spots export (one
// CSV row per spot play, spots in the report's order, each spot's plays in
// the order of their starts) and the as-run proofs, one CSV and one printable
// HTML page per advertiser: a spot name, or the spots whose names share the
// prefix before the AsRunGroup text. Main thread, after the scan.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "airtally/exports/csv_writer.h"
#include "airtally/exports/html_writer.h"

struct ExportChoices;
struct ReportSettings;
struct SpotTable;

// Returns 0, what CsvWriter::Open or CsvWriter::Close return on a failure,
// with the system's code in *error.
[[nodiscard]] int WriteSpotExport(const SpotTable& table, const char* path,
                                  const CsvFormat& format, int* error);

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

// The writers of a proof's two files, kept by the caller from one proof to
// the next so that their room for rows is taken once.
struct AsRunWriters {
  CsvWriter csv;
  HtmlWriter page;
};

// Writes the CSV and the page side by side through *writers, and puts the
// CSV in place, then the page. Returns 0 or the first failure as
// WriteSpotExport does; *failedPath names the file that failed (a page
// whose CSV failed is not written).
[[nodiscard]] int WriteAsRunProof(const SpotTable& table, const AsRunProof& proof,
                                  const ExportChoices& choices, const ReportSettings& settings,
                                  AsRunWriters* writers, AsRunTotals* totals, int* error,
                                  std::string* failedPath);
