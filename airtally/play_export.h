// The plays export: one CSV row per song play of the period and daily window,
// in the order of the songs report, written by the songs report's own scan
// (song_pairing.h calls ExportPlay as it writes each play). Also the spots
// export, one row per spot play, from the spots report's table.
//
// Columns are listed in docs/exports.md. One export per run, on the thread of
// the report that feeds it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "airtally/catalogue.h"
#include "airtally/csv_writer.h"
#include "airtally/report_settings.h"

struct OpenPlay;
struct SpotTable;

// The five catalogue fields of one file, as the catalogue hook gives them.
struct CatalogueColumns {
  std::string values[5];  // Compilation, Music, Lyrics, Type, Misc
};

struct PlayExport {
  CsvWriter csv;
  ReportSettings lookup;  // the run's settings, DumpFields changed per field
  // Catalogue fields by file name: a file is looked up once per export.
  std::unordered_map<std::string, CatalogueColumns> catalogue;
  std::string key;                     // the file name being looked up (its room is kept)
  char described[kDescribedSongSize];  // the catalogue hook's answer
};

// Starts the export file and writes the header row. Returns what
// CsvWriter::Open returns; the system's code of a failure is
// e->csv.LastError().
int BeginPlayExport(PlayExport* e, const char* path, const CsvFormat& format,
                    const ReportSettings& settings);
// One row for a play that the songs report writes now.
void ExportPlay(PlayExport* e, const OpenPlay& play);
// Finishes the file and puts it in place: what CsvWriter::Close returns.
int EndPlayExport(PlayExport* e);

// The spots export, written whole from the spots report's table: one row per
// play, spots in the report's order, each spot's plays in the order of their
// starts. Returns 0, what CsvWriter::Open or CsvWriter::Close return on a
// failure, with the system's code in *error.
int WriteSpotExport(const SpotTable& table, const char* path, const CsvFormat& format, int* error);
