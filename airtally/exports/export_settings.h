// The exports' paths and choices, kept in Orvo.cnf under keys of their own
// after the report program's thirteen, and the one table that names each of
// them: its key, its command-line option, its label in the Exports dialog and,
// for an output, how messages name it. airtally-cli, the Exports dialog and
// the output guard read this table. Other programs of the family carry the
// keys along untouched. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/path.h"

struct ExportSettings {
  char PlaysCsv[kPathSize];      // "Airtally/PlaysCsv"; empty: no plays export
  char SpotsCsv[kPathSize];      // "Airtally/SpotsCsv"; empty: no spots export
  char TitlesCsv[kPathSize];     // "Airtally/TitlesCsv": one row per title
  char MissingCsv[kPathSize];    // "Airtally/MissingCsv": titles lacking a required column
  char AsRunFolder[kPathSize];   // "Airtally/AsRunFolder": one proof per advertiser
  char PlaysColumns[kPathSize];  // "Airtally/PlaysColumns"; empty: the standard columns
  char Require[kPathSize];       // "Airtally/Require": columns the completeness check asks for
  char ColumnMap[kPathSize];     // "Airtally/ColumnMap": name=catalogue field, ...
  char Station[kPathSize];       // "Airtally/Station": the station column and the proofs
  char AsRunGroup[kPathSize];    // "Airtally/AsRunGroup": text ending an advertiser's prefix
  int32_t CsvBom;                // "Airtally/CsvBom": UTF-8 with a byte order mark
  int32_t CsvRaw;                // "Airtally/CsvRaw": formula-like texts left as they are
};

enum class ExportSettingKind { kFile, kFolder, kText, kFlag };

struct ExportSettingRow {
  const char* key;     // in Orvo.cnf
  const char* option;  // of airtally-cli; a flag also has "--no-" + option + 2
  ExportSettingKind kind;
  size_t offset;       // of a char[kPathSize] (kFile, kFolder, kText) or an int32_t (kFlag)
  const char* what;    // an output as messages name it ("the plays export"); else nullptr
  const char* label;   // in the Exports dialog
};

constexpr int kExportSettingCount = 12;
extern const ExportSettingRow kExportSettingRows[kExportSettingCount];

// The text or flag of row in settings.
char* ExportText(ExportSettings* settings, const ExportSettingRow& row);
const char* ExportText(const ExportSettings& settings, const ExportSettingRow& row);
int32_t* ExportFlag(ExportSettings* settings, const ExportSettingRow& row);
bool ExportFlagSet(const ExportSettings& settings, const ExportSettingRow& row);
// The row of an option ("--plays-csv"), or nullptr.
const ExportSettingRow* FindExportOption(const char* option);
// True when any export is asked for.
bool AnyExport(const ExportSettings& settings);

// Empties every setting, then reads the keys present in the configuration
// file (nullptr: "Orvo.cnf" in the home folder). 0 read, -1 not.
int LoadExportSettings(ExportSettings* settings, const char* configName = nullptr);

// Writes every key into the store between ConfigLoad and ConfigSave (used
// by SaveReportSettings, so both are saved in one step).
void SetExportSettingKeys(ExportSettings* settings);
