// Dialog 101, the report program's main dialog, as data: its title, size and
// font, and every control with its id, kind, text and position in dialog
// units. The Win32 and GTK front ends both build the dialog from this table.
// Constant data; any thread.
#pragma once

// Control ids.
constexpr int kIdCreate = 1;
constexpr int kIdCancel = 2;
constexpr int kIdLogsdir = 1000;
constexpr int kIdBrowseLogsdir = 1001;
constexpr int kIdSpots = 1002;
constexpr int kIdSongs = 1003;
constexpr int kIdBrowseSpots = 1004;
constexpr int kIdBrowseSongs = 1005;
constexpr int kIdFromDate = 1006;
constexpr int kIdToDate = 1007;
constexpr int kIdFromTime = 1008;
constexpr int kIdOpenfiles = 1009;
constexpr int kIdOnlytop = 1010;
constexpr int kIdToTime = 1011;
constexpr int kIdSpotDetails = 1012;
constexpr int kIdFieldMusic = 1013;
constexpr int kIdTop100 = 1014;
constexpr int kIdTop1000 = 1015;
constexpr int kIdDataFolder = 1016;
constexpr int kIdBrowseDataFolder = 1017;
constexpr int kIdFieldLyrics = 1018;
constexpr int kIdFieldCompilation = 1019;
constexpr int kIdFieldType = 1020;
constexpr int kIdFieldMisc = 1021;
constexpr int kIdFieldFile = 1022;
constexpr int kIdTopAll = 1023;
constexpr int kIdStatic = -1;  // labels and the group box have no id

enum class ControlKind {
  kLabel,          // static text, left-aligned
  kEdit,           // single line, border, horizontal auto-scroll
  kButton,
  kDefaultButton,
  kCheckBox,       // automatic
  kRadioButton,    // automatic; the three Top buttons form one group
  kGroupBox,
};

struct DialogControlLayout {
  int id;
  ControlKind kind;
  const char* text;  // caption; empty for edits
  int x, y, w, h;    // dialog units
};

struct DialogLayout {
  int resourceId;
  const char* title;
  int width, height;  // dialog units
  const char* font;
  int fontSize;
  const DialogControlLayout* controls;
  int controlCount;
};

extern const DialogLayout kReportDialogLayout;

// The row of a control id, or nullptr (labels have no id and are not found).
const DialogControlLayout* FindReportControl(int id);
