// The main dialog's template. Constant data.
#include "airtally/report_dialog_layout.h"

namespace {

// Every control starts a group of its own but the second and third Top
// buttons, which join the first.
constexpr unsigned kGroupOnly = kStyleGroupStart;
// Edits get a border, scroll their text sideways when it outgrows the box, take a tab stop and
// start their own group.
constexpr unsigned kEditStyle = kStyleBorder | kStyleAutoHScroll | kStyleTabStop | kStyleGroupStart;
// Push buttons and every check box share this style: a tab stop of their own and a group of their
// own, so Tab reaches each one separately.
constexpr unsigned kButtonStyle = kStyleTabStop | kStyleGroupStart;
// Only the "100" radio button carries the tab stop and the group start. The "1000" and "All" rows
// have style 0, so they join its group, and the three radios take a single tab stop between them.
constexpr unsigned kRadioFirstStyle = kStyleTabStop | kStyleGroupStart;

// In tab order: each label before the control it names.
constexpr ControlLayout kControls[] = {
    {kIdStatic, ControlKind::kStatic, "Logs folder", 5, 10, 38, 8, kGroupOnly},
    {kIdLogsdir, ControlKind::kEdit, "", 45, 5, 140, 12, kEditStyle},
    {kIdBrowseLogsdir, ControlKind::kPushButton, "Browse", 190, 5, 50, 14, kButtonStyle},
    {kIdStatic, ControlKind::kStatic, "Output file for SPOTS", 5, 25, 72, 8, kGroupOnly},
    {kIdSpots, ControlKind::kEdit, "", 80, 20, 105, 12, kEditStyle},
    {kIdBrowseSpots, ControlKind::kPushButton, "Browse", 190, 20, 50, 14, kButtonStyle},
    {kIdStatic, ControlKind::kStatic, "Output file for SONGS", 5, 40, 72, 8, kGroupOnly},
    {kIdSongs, ControlKind::kEdit, "", 80, 35, 105, 12, kEditStyle},
    {kIdBrowseSongs, ControlKind::kPushButton, "Browse", 190, 35, 50, 14, kButtonStyle},
    {kIdStatic, ControlKind::kStatic, "Start date", 7, 58, 45, 8, kGroupOnly},
    {kIdFromDate, ControlKind::kEdit, "", 55, 55, 45, 12, kEditStyle},
    {kIdStatic, ControlKind::kStatic, "End date", 7, 74, 45, 8, kGroupOnly},
    {kIdToDate, ControlKind::kEdit, "", 55, 70, 45, 12, kEditStyle},
    {kIdStatic, ControlKind::kStatic, "Start time", 106, 58, 32, 8, kGroupOnly},
    {kIdFromTime, ControlKind::kEdit, "", 139, 55, 45, 12, kEditStyle},
    {kIdStatic, ControlKind::kStatic, "End time", 106, 74, 32, 8, kGroupOnly},
    {kIdToTime, ControlKind::kEdit, "", 139, 71, 45, 12, kEditStyle},
    {kIdCreate, ControlKind::kDefaultPushButton, "Create", 190, 70, 50, 14, kButtonStyle},
    {kIdCancel, ControlKind::kPushButton, "Cancel", 190, 86, 50, 14, kButtonStyle},
    {kIdOpenfiles, ControlKind::kAutoCheckBox, "Open files when done", 5, 90, 85, 10, kButtonStyle},
    {kIdSpotDetails, ControlKind::kAutoCheckBox, "Spot details", 5, 100, 53, 10, kButtonStyle},
    {kIdOnlytop, ControlKind::kAutoCheckBox, "Generate only top", 101, 89, 72, 10, kButtonStyle},
    {kIdTop100, ControlKind::kAutoRadioButton, "100", 101, 101, 28, 10, kRadioFirstStyle},
    {kIdTop1000, ControlKind::kAutoRadioButton, "1000", 129, 101, 32, 10, 0},
    {kIdTopAll, ControlKind::kAutoRadioButton, "All", 161, 101, 23, 10, 0},
    {kIdStatic, ControlKind::kGroupBox, "Advanced songs processing", 3, 110, 240, 52, kGroupOnly},
    {kIdStatic, ControlKind::kStatic, "Orvo Data folder", 8, 123, 56, 8, kGroupOnly},
    {kIdDataFolder, ControlKind::kEdit, "", 66, 122, 120, 12, kEditStyle},
    {kIdBrowseDataFolder, ControlKind::kPushButton, "Browse", 189, 121, 50, 14, kButtonStyle},
    {kIdStatic, ControlKind::kStatic, "Dump fields", 8, 134, 40, 8, kGroupOnly},
    {kIdFieldFile, ControlKind::kAutoCheckBox, "File", 8, 146, 28, 10, kButtonStyle},
    {kIdFieldCompilation, ControlKind::kAutoCheckBox, "Compilation", 46, 146, 52, 10, kButtonStyle},
    {kIdFieldMusic, ControlKind::kAutoCheckBox, "Music", 100, 146, 35, 10, kButtonStyle},
    {kIdFieldLyrics, ControlKind::kAutoCheckBox, "Lyrics", 135, 146, 34, 10, kButtonStyle},
    {kIdFieldType, ControlKind::kAutoCheckBox, "Type", 170, 146, 32, 10, kButtonStyle},
    {kIdFieldMisc, ControlKind::kAutoCheckBox, "Misc", 205, 146, 28, 10, kButtonStyle},
};

}  // namespace

// Dialog 101 is 248 by 167 dialog units, set in 8-point MS Sans Serif, and is modal with a caption
// and a system menu. The control count comes from kControls through sizeof, so adding or removing
// a row needs no change here.
const DialogLayout kReportDialogLayout = {
    101,
    "Orvo Airtally (December 31st, 2000)",
    248,
    167,
    "MS Sans Serif",
    8,
    0,
    kFrameModal | kFrameCaption | kFrameSystemMenu,
    kControls,
    sizeof kControls / sizeof kControls[0],
};

// Walks kControls in tab order and returns the first row with the id. Every id except kIdStatic
// appears once, so that first match is the only one.
const ControlLayout* FindReportControl(int id) {
  // kIdStatic is shared by every label and by the group box, so a search for it would return only
  // the first label. It gets nullptr instead, as an unknown id does.
  if (id == kIdStatic) return nullptr;
  for (const ControlLayout& c : kControls) {
    if (c.id == id) return &c;
  }
  // An id that is not in the table, such as 999, also yields nullptr, so callers must check the
  // result before using the row.
  return nullptr;
}
