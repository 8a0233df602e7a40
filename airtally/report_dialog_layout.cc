// The main dialog's template. Constant data.
#include "airtally/report_dialog_layout.h"

namespace {

// In tab order: each label before the control it names.
constexpr DialogControlLayout kControls[] = {
    {kIdStatic, ControlKind::kLabel, "Logs folder", 5, 10, 38, 8},
    {kIdLogsdir, ControlKind::kEdit, "", 45, 5, 140, 12},
    {kIdBrowseLogsdir, ControlKind::kButton, "Browse", 190, 5, 50, 14},
    {kIdStatic, ControlKind::kLabel, "Output file for SPOTS", 5, 25, 72, 8},
    {kIdSpots, ControlKind::kEdit, "", 80, 20, 105, 12},
    {kIdBrowseSpots, ControlKind::kButton, "Browse", 190, 20, 50, 14},
    {kIdStatic, ControlKind::kLabel, "Output file for SONGS", 5, 40, 72, 8},
    {kIdSongs, ControlKind::kEdit, "", 80, 35, 105, 12},
    {kIdBrowseSongs, ControlKind::kButton, "Browse", 190, 35, 50, 14},
    {kIdStatic, ControlKind::kLabel, "Start date", 7, 58, 45, 8},
    {kIdFromDate, ControlKind::kEdit, "", 55, 55, 45, 12},
    {kIdStatic, ControlKind::kLabel, "End date", 7, 74, 45, 8},
    {kIdToDate, ControlKind::kEdit, "", 55, 70, 45, 12},
    {kIdStatic, ControlKind::kLabel, "Start time", 106, 58, 32, 8},
    {kIdFromTime, ControlKind::kEdit, "", 139, 55, 45, 12},
    {kIdStatic, ControlKind::kLabel, "End time", 106, 74, 32, 8},
    {kIdToTime, ControlKind::kEdit, "", 139, 71, 45, 12},
    {kIdCreate, ControlKind::kDefaultButton, "Create", 190, 70, 50, 14},
    {kIdCancel, ControlKind::kButton, "Cancel", 190, 86, 50, 14},
    {kIdOpenfiles, ControlKind::kCheckBox, "Open files when done", 5, 90, 85, 10},
    {kIdSpotDetails, ControlKind::kCheckBox, "Spot details", 5, 100, 53, 10},
    {kIdOnlytop, ControlKind::kCheckBox, "Generate only top", 101, 89, 72, 10},
    {kIdTop100, ControlKind::kRadioButton, "100", 101, 101, 28, 10},
    {kIdTop1000, ControlKind::kRadioButton, "1000", 129, 101, 32, 10},
    {kIdTopAll, ControlKind::kRadioButton, "All", 161, 101, 23, 10},
    {kIdStatic, ControlKind::kGroupBox, "Advanced songs processing", 3, 110, 240, 52},
    {kIdStatic, ControlKind::kLabel, "Orvo Data folder", 8, 123, 56, 8},
    {kIdDataFolder, ControlKind::kEdit, "", 66, 122, 120, 12},
    {kIdBrowseDataFolder, ControlKind::kButton, "Browse", 189, 121, 50, 14},
    {kIdStatic, ControlKind::kLabel, "Dump fields", 8, 134, 40, 8},
    {kIdFieldFile, ControlKind::kCheckBox, "File", 8, 146, 28, 10},
    {kIdFieldCompilation, ControlKind::kCheckBox, "Compilation", 46, 146, 52, 10},
    {kIdFieldMusic, ControlKind::kCheckBox, "Music", 100, 146, 35, 10},
    {kIdFieldLyrics, ControlKind::kCheckBox, "Lyrics", 135, 146, 34, 10},
    {kIdFieldType, ControlKind::kCheckBox, "Type", 170, 146, 32, 10},
    {kIdFieldMisc, ControlKind::kCheckBox, "Misc", 205, 146, 28, 10},
};

}  // namespace

const DialogLayout kReportDialogLayout = {
    101,
    "Orvo Airtally (December 31st, 2000)",
    248,
    167,
    "MS Sans Serif",
    8,
    kControls,
    static_cast<int>(sizeof kControls / sizeof kControls[0]),
};

const DialogControlLayout* FindReportControl(int id) {
  if (id == kIdStatic) return nullptr;
  for (const DialogControlLayout& c : kControls) {
    if (c.id == id) return &c;
  }
  return nullptr;
}
