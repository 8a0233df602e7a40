// The exports' keys in Orvo.cnf and their table. See export_settings.h.
#include "airtally/exports/export_settings.h"

#include <cstring>

#include "common/config_store.h"
#include "common/text_util.h"

// Gives a member's byte offset, so each row can reach its field in any ExportSettings. It is
// undefined after the table.
#define EXPORT_FIELD(name) offsetof(ExportSettings, name)

// The order of the rows sets the dialog's rows and control ids. what is non-null only for the five
// outputs, and AnyExport depends on that.
const ExportSettingRow kExportSettingRows[kExportSettingCount] = {
    {"Airtally/PlaysCsv", "--plays-csv", ExportSettingKind::kFile, EXPORT_FIELD(PlaysCsv),
     "the plays export", "Plays (CSV)"},
    {"Airtally/SpotsCsv", "--spots-csv", ExportSettingKind::kFile, EXPORT_FIELD(SpotsCsv),
     "the spots export", "Spots (CSV)"},
    {"Airtally/TitlesCsv", "--titles-csv", ExportSettingKind::kFile, EXPORT_FIELD(TitlesCsv),
     "the titles export", "Titles (CSV)"},
    {"Airtally/MissingCsv", "--missing-csv", ExportSettingKind::kFile, EXPORT_FIELD(MissingCsv),
     "the completeness check", "Missing (CSV)"},
    {"Airtally/AsRunFolder", "--asrun", ExportSettingKind::kFolder, EXPORT_FIELD(AsRunFolder),
     "an as-run proof", "As-run folder"},
    {"Airtally/PlaysColumns", "--plays-columns", ExportSettingKind::kText,
     EXPORT_FIELD(PlaysColumns), nullptr, "Columns"},
    {"Airtally/Require", "--require", ExportSettingKind::kText, EXPORT_FIELD(Require), nullptr,
     "Required"},
    {"Airtally/ColumnMap", "--column-map", ExportSettingKind::kText, EXPORT_FIELD(ColumnMap),
     nullptr, "Catalogue fields"},
    {"Airtally/Station", "--station", ExportSettingKind::kText, EXPORT_FIELD(Station), nullptr,
     "Station"},
    {"Airtally/AsRunGroup", "--asrun-group", ExportSettingKind::kText, EXPORT_FIELD(AsRunGroup),
     nullptr, "Advertiser ends at"},
    {"Airtally/CsvBom", "--csv-bom", ExportSettingKind::kFlag, EXPORT_FIELD(CsvBom), nullptr,
     "UTF-8 with byte order mark"},
    {"Airtally/CsvRaw", "--csv-raw", ExportSettingKind::kFlag, EXPORT_FIELD(CsvRaw), nullptr,
     "Formula-like texts as they are"},
};

#undef EXPORT_FIELD

// Valid only for rows of kind kFile, kFolder or kText, whose offset names a char[kPathSize].
char* ExportText(ExportSettings* settings, const ExportSettingRow& row) {
  return reinterpret_cast<char*>(settings) + row.offset;
}

const char* ExportText(const ExportSettings& settings, const ExportSettingRow& row) {
  return reinterpret_cast<const char*>(&settings) + row.offset;
}

// Only for kFlag rows, whose offset names an int32_t.
int32_t* ExportFlag(ExportSettings* settings, const ExportSettingRow& row) {
  return reinterpret_cast<int32_t*>(reinterpret_cast<char*>(settings) + row.offset);
}

bool ExportFlagSet(const ExportSettings& settings, const ExportSettingRow& row) {
  int32_t value = 0;
  // The four bytes are copied out rather than read through a cast pointer.
  std::memcpy(&value, reinterpret_cast<const char*>(&settings) + row.offset, sizeof value);
  return value != 0;
}

// Exact match over the table. A "--no-" form or an unknown option gives nullptr.
const ExportSettingRow* FindExportOption(const char* option) {
  for (const ExportSettingRow& row : kExportSettingRows) {
    if (std::strcmp(option, row.option) == 0) return &row;
  }
  return nullptr;
}

bool AnyExport(const ExportSettings& settings) {
  for (const ExportSettingRow& row : kExportSettingRows) {
    // Only rows that name an output count. Columns, a station or flags set alone are no export.
    if (row.what != nullptr && ExportText(settings, row)[0] != '\0') return true;
  }
  return false;
}

int LoadExportSettings(ExportSettings* settings, const char* configName) {
  // Zeroed first, so a key missing from the file leaves empty text or flag 0. The keys are still
  // read when ConfigLoad fails, but the result is -1.
  std::memset(settings, 0, sizeof *settings);
  int result = ConfigLoad(configName);
  for (const ExportSettingRow& row : kExportSettingRows) {
    if (row.kind == ExportSettingKind::kFlag) {
      int32_t value = 0;
      // Any non-zero stored value becomes 1.
      if (ConfigGet(row.key, &value, CFG_INT) == 0) *ExportFlag(settings, row) = value != 0;
      continue;
    }
    char text[kConfigTextSize];
    // CopyText bounds the copy by kPathSize.
    if (ConfigGet(row.key, text, CFG_STRING) == 0) CopyText(ExportText(settings, row), kPathSize, text);
  }
  ConfigRelease();
  return result == 0 ? 0 : -1;
}

// Empty texts and cleared flags are written too, so a cleared choice replaces the stored one.
void SetExportSettingKeys(ExportSettings* settings) {
  for (const ExportSettingRow& row : kExportSettingRows) {
    if (row.kind == ExportSettingKind::kFlag) {
      ConfigSet(row.key, ExportFlag(settings, row), CFG_INT);
    } else {
      ConfigSet(row.key, ExportText(settings, row), CFG_STRING);
    }
  }
}
