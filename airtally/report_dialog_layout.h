// Dialog 101, the report program's main dialog, as data in the dialog schema
// both programs share: its title, size and font, and every control with its
// id, kind, text, position in dialog units and style. The Win32 and GTK front
// ends both build the dialog from this table. Constant data; any thread.
#pragma once

#include "common/dialog_schema.h"

// Control ids.
constexpr int kIdCreate = kIdOk;  // kIdCancel is the standard one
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
constexpr int kIdStatic = kIdNone;  // labels and the group box have no id

extern const DialogLayout kReportDialogLayout;

// The row of a control id, or nullptr (labels have no id and are not found).
const ControlLayout* FindReportControl(int id);
