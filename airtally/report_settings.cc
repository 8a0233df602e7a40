// The report program's settings: defaults, keys, load and save. Called from
// the program's one thread at start and at the end.
#include "airtally/report_settings.h"

#include <cstddef>
#include <cstring>

#include "airtally/exports/export_settings.h"
#include "common/config_store.h"
#include "common/path.h"
#include "common/text_util.h"

#ifndef ORVO_STATION_SERVER
#define ORVO_STATION_SERVER "ORVOSRV"
#endif

ReportSettings g_reportSettings;

// The first six keys carry the program's full name, the last seven a name one
// letter shorter; both are kept as they are, since existing files use them.
const ReportSettingKey kReportSettingKeys[kReportSettingCount] = {
    {"Airtally/Logsdir", CFG_STRING, offsetof(ReportSettings, Logsdir)},
    {"Airtally/Spots", CFG_STRING, offsetof(ReportSettings, Spots)},
    {"Airtally/Songs", CFG_STRING, offsetof(ReportSettings, Songs)},
    {"Airtally/Openfiles", CFG_INT, offsetof(ReportSettings, Openfiles)},
    {"Airtally/Onlytop", CFG_INT, offsetof(ReportSettings, Onlytop)},
    {"Airtally/Top", CFG_INT, offsetof(ReportSettings, Top)},
    {"Airtaly/SpotDetails", CFG_INT, offsetof(ReportSettings, SpotDetails)},
    {"Airtaly/FromDate", CFG_INT, offsetof(ReportSettings, FromDate)},
    {"Airtaly/ToDate", CFG_INT, offsetof(ReportSettings, ToDate)},
    {"Airtaly/FromTime", CFG_INT, offsetof(ReportSettings, FromTime)},
    {"Airtaly/ToTime", CFG_INT, offsetof(ReportSettings, ToTime)},
    {"Airtaly/DataFolder", CFG_STRING, offsetof(ReportSettings, DataFolder)},
    {"Airtaly/DumpFields", CFG_INT, offsetof(ReportSettings, DumpFields)},
};

namespace {

void* FieldAddress(ReportSettings* settings, const ReportSettingKey& row) {
  return reinterpret_cast<char*>(settings) + row.offset;
}

}  // namespace

void SetDefaultReportSettings(ReportSettings* settings) {
  std::memset(settings, 0, sizeof *settings);
#ifdef _WIN32
  FormatText(settings->Logsdir, sizeof settings->Logsdir, "\\\\%s\\C\\Orvo\\Logs\\Rezare",
             ORVO_STATION_SERVER);
  FormatText(settings->DataFolder, sizeof settings->DataFolder, "\\\\%s\\C\\Orvo\\Data",
             ORVO_STATION_SERVER);
#endif
  settings->Openfiles = 1;
}

int LoadReportSettings(ReportSettings* settings, const char* configName) {
  SetDefaultReportSettings(settings);
  int result = ConfigLoad(configName);
  for (const ReportSettingKey& row : kReportSettingKeys) {
    if (row.flags == CFG_STRING) {
      // Read into a scratch buffer so that an absent key keeps the default.
      char text[kPathSize];
      if (ConfigGet(row.key, text, CFG_STRING) == 0) {
        CopyText(static_cast<char*>(FieldAddress(settings, row)), kPathSize, text);
      }
    } else {
      int32_t value = 0;
      if (ConfigGet(row.key, &value, CFG_INT) == 0) {
        std::memcpy(FieldAddress(settings, row), &value, sizeof value);
      }
    }
  }
  ConfigRelease();
  return result == 0 ? 0 : -1;
}

int SaveReportSettings(ReportSettings* settings, const char* configName,
                       ExportSettings* exports) {
  (void)ConfigLoad(configName);  // none: an empty store; unreadable: the save refuses
  for (const ReportSettingKey& row : kReportSettingKeys) {
    ConfigSet(row.key, FieldAddress(settings, row), row.flags);
  }
  if (exports != nullptr) SetExportSettingKeys(exports);
  int result = ConfigSave();
  ConfigRelease();
  return result == 0 ? 0 : -1;
}
