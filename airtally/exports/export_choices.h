// The choices of one export run, read once from the exports' settings: the
// CSV format, the columns of the plays and titles exports, the columns the
// completeness check requires, the station and the advertisers' prefix.
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "airtally/exports/csv_writer.h"
#include "airtally/exports/export_columns.h"

struct ExportSettings;

struct ExportChoices {
  CsvFormat format;
  std::vector<ExportColumn> columns;   // plays and titles (a title without the per-play ones)
  std::vector<ExportColumn> required;  // the completeness check
  std::string station;
  std::string asRunGroup;  // empty: one proof per spot name
};

// Reads the choices of settings into *choices, keeping its format's
// delimiter and encodings; CsvBom turns UTF-8 on. false with *option and
// *value naming the first setting refused (a column or map entry not known, a
// required column that belongs to one play, or a completeness check without
// required columns).
bool ReadExportChoices(const ExportSettings& settings, ExportChoices* choices, std::string* option,
                       std::string* value);
