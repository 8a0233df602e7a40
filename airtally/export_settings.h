// The last paths of the plays and spots exports (airtally-cli), kept in
// Orvo.cnf under keys of their own, after the report program's thirteen.
// Other programs of the family carry them along untouched. Main thread only.
#pragma once

#include "common/path.h"
#include "common/time_text.h"

struct ExportSettings {
  char PlaysCsv[kPathSize];  // "Airtally/PlaysCsv"; empty: no plays export
  char SpotsCsv[kPathSize];  // "Airtally/SpotsCsv"; empty: no spots export
};

// Empties both paths, then reads the keys present in the configuration file
// (nullptr: "Orvo.cnf" in the home folder). 0 read, -1 not.
int LoadExportSettings(ExportSettings* settings, const char* configName = nullptr);

// Writes the two keys into the store between ConfigLoad and ConfigSave (used
// by SaveReportSettings, so both are saved in one step).
void SetExportSettingKeys(ExportSettings* settings);
