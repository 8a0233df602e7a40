// The exports' keys in Orvo.cnf. See export_settings.h.
#include "airtally/export_settings.h"

#include <cstring>

#include "common/config_store.h"
#include "common/text_util.h"

namespace {

constexpr char kPlaysKey[] = "Airtally/PlaysCsv";
constexpr char kSpotsKey[] = "Airtally/SpotsCsv";

}  // namespace

// Both paths are zeroed first, so a key that is absent leaves its path empty. The keys are still
// read and the store released whatever ConfigLoad returned.
int LoadExportSettings(ExportSettings* settings, const char* configName) {
  std::memset(settings, 0, sizeof *settings);
  int result = ConfigLoad(configName);
  char text[kConfigTextSize];
  if (ConfigGet(kPlaysKey, text, CFG_STRING) == 0) CopyText(settings->PlaysCsv, text);
  if (ConfigGet(kSpotsKey, text, CFG_STRING) == 0) CopyText(settings->SpotsCsv, text);
  ConfigRelease();
  return result == 0 ? 0 : -1;
}

// Only puts the two keys into the loaded store; saving is left to the caller.
void SetExportSettingKeys(ExportSettings* settings) {
  ConfigSet(kPlaysKey, settings->PlaysCsv, CFG_STRING);
  ConfigSet(kSpotsKey, settings->SpotsCsv, CFG_STRING);
}
