// The main dialog's logic. User-interface thread only.
#include "airtally/report_dialog.h"

#include <cstring>

#include "airtally/report_settings.h"
#include "airtally/run_outputs.h"
#include "airtally/songs_report.h"
#include "airtally/spots_report.h"
#include "common/dialog_controls.h"
#include "common/edit_helpers.h"
#include "common/text_util.h"
#include "common/time_text.h"

namespace {

// Pairs a field check box with its DumpFields bit. Fill sets each box from its bit, and
// ReadForCreate adds up the bits of the checked boxes.
struct FieldBox {
  int id;
  int bit;
};
constexpr FieldBox kFieldBoxes[] = {
    {kIdFieldFile, kDumpFile},   {kIdFieldCompilation, kDumpCompilation},
    {kIdFieldMusic, kDumpMusic}, {kIdFieldLyrics, kDumpLyrics},
    {kIdFieldType, kDumpType},   {kIdFieldMisc, kDumpMisc},
};

// For each browse button: the edit that receives the choice, whether it picks a folder, the
// caption, and, for file choices, the filter and pattern. ReportDialogBrowseAction finds an entry
// by its button id.
constexpr BrowseAction kBrowseActions[] = {
    {kIdBrowseLogsdir, kIdLogsdir, true, "Orvo/Logs/Rezare folder", nullptr, nullptr},
    {kIdBrowseSpots, kIdSpots, false, "Output file for SPOTS", "Text files (*.txt)", "*.txt"},
    {kIdBrowseSongs, kIdSongs, false, "Output file for SONGS", "Text files (*.txt)", "*.txt"},
    {kIdBrowseDataFolder, kIdDataFolder, true, "Orvo Data folder", nullptr, nullptr},
};

constexpr size_t kDateTextSize = 100;  // the date and time edits are read up to 99 characters

// The array reference ties the read length to the settings field's size of kPathSize.
void ReadPath(DialogControls* controls, int id, char (&field)[kPathSize]) {
  controls->GetText(id, field, sizeof field);
}

// Focuses the control, selects its text and beeps; the control's id becomes ReadForCreate's
// result.
int Refuse(DialogControls* controls, int id) {
  controls->Focus(id);
  controls->SelectAll(id);
  controls->Beep();
  return id;
}

}  // namespace

const ReportRunners kReportRunners = {RunSpotsReport, RunSongsReport};

void ReportDialogFill(DialogControls* controls, const ReportSettings& s) {
  controls->SetText(kIdLogsdir, s.Logsdir);
  controls->SetText(kIdSpots, s.Spots);
  controls->SetText(kIdSongs, s.Songs);
  controls->SetText(kIdDataFolder, s.DataFolder);
  controls->SetChecked(kIdOpenfiles, s.Openfiles != 0);
  controls->SetChecked(kIdOnlytop, s.Onlytop != 0);
  controls->SetChecked(kIdSpotDetails, s.SpotDetails != 0);
  for (const FieldBox& box : kFieldBoxes) controls->SetChecked(box.id, (s.DumpFields & box.bit) != 0);
  // Exactly 1000 picks the 1000 button; any other value up to 1000, such as 100 or 500, picks 100;
  // 1001 and above picks All. Exactly one of the three ends up checked.
  int top = s.Top == 1000 ? kIdTop1000 : s.Top < 1001 ? kIdTop100 : kIdTopAll;
  controls->SetChecked(kIdTop100, top == kIdTop100);
  controls->SetChecked(kIdTop1000, top == kIdTop1000);
  controls->SetChecked(kIdTopAll, top == kIdTopAll);
  char text[32];
  controls->SetText(kIdFromDate, FormatDate(s.FromDate, text, sizeof text));
  controls->SetText(kIdToDate, FormatDate(s.ToDate, text, sizeof text));
  controls->SetText(kIdFromTime, FormatTimeOfDay(s.FromTime, text, sizeof text));
  controls->SetText(kIdToTime, FormatTimeOfDay(s.ToTime, text, sizeof text));
}

void ReportDialogEditChanged(DialogControls* controls, int id) {
  if (id == kIdFromDate || id == kIdToDate) {
    FormatDateEdit(controls, id);
  } else if (id == kIdFromTime || id == kIdToTime) {
    FormatTimeEdit(controls, id);
  }
}

const BrowseAction* ReportDialogBrowseAction(int buttonId) {
  for (const BrowseAction& a : kBrowseActions) {
    if (a.buttonId == buttonId) return &a;
  }
  return nullptr;
}

void ReportDialogApplyChoice(DialogControls* controls, const BrowseAction& action,
                             const char* chosen) {
  char path[kPathSize];
  CopyText(path, chosen);
  // The test looks for a '.' anywhere in the path, so a dot in a folder name also keeps ".txt"
  // from being added.
  if (!action.folder && std::strchr(path, '.') == nullptr) AppendText(path, sizeof path, ".txt");
  controls->SetText(action.editId, path);
}

// Check boxes and paths are copied into s first; dates and times are then parsed in order, and the
// first bad one ends the read, so the later ones keep their earlier values in s. Returns 0 or the
// refused control's id.
int ReportDialogReadForCreate(DialogControls* controls, ReportSettings* s, OutputRefusal* refusal) {
  s->Openfiles = controls->IsChecked(kIdOpenfiles) ? 1 : 0;
  s->Onlytop = controls->IsChecked(kIdOnlytop) ? 1 : 0;
  s->SpotDetails = controls->IsChecked(kIdSpotDetails) ? 1 : 0;
  s->Top = controls->IsChecked(kIdTop1000) ? 1000 : controls->IsChecked(kIdTopAll) ? kTopAll : 100;
  // DumpFields is rebuilt from scratch, so bits of unchecked boxes are cleared.
  s->DumpFields = 0;
  for (const FieldBox& box : kFieldBoxes) {
    if (controls->IsChecked(box.id)) s->DumpFields += box.bit;
  }
  ReadPath(controls, kIdLogsdir, s->Logsdir);
  ReadPath(controls, kIdSpots, s->Spots);
  ReadPath(controls, kIdSongs, s->Songs);
  ReadPath(controls, kIdDataFolder, s->DataFolder);

  char text[kDateTextSize];
  controls->GetText(kIdFromDate, text, sizeof text);
  s->FromDate = ParseDate(text);
  if (s->FromDate <= 0) return Refuse(controls, kIdFromDate);
  controls->GetText(kIdToDate, text, sizeof text);
  s->ToDate = ParseDate(text);
  if (s->ToDate <= 0) return Refuse(controls, kIdToDate);
  controls->GetText(kIdFromTime, text, sizeof text);
  // An empty From time reads as 1 and an empty To time as 1440; a text ParseTimeOfDay rejects
  // comes back negative and is refused.
  s->FromTime = text[0] == '\0' ? 1 : ParseTimeOfDay(text);
  if (s->FromTime < 0) return Refuse(controls, kIdFromTime);
  controls->GetText(kIdToTime, text, sizeof text);
  s->ToTime = text[0] == '\0' ? 1440 : ParseTimeOfDay(text);
  if (s->ToTime < 0) return Refuse(controls, kIdToTime);
  // The outputs never replace what the run reads or keeps, nor each other.
  OutputRefusal own;
  // Without a caller's refusal, the local one still supplies the control to focus.
  if (CheckRunOutputs(*s, nullptr, refusal != nullptr ? refusal : &own) != 0) {
    return Refuse(controls, refusal != nullptr ? refusal->controlId : own.controlId);
  }
  return 0;
}

int ReportDialogCreate(DialogControls* controls, ReportSettings* s, const ReportRunners& runners) {
  // -1 tells a refusal apart from a run; OnCommand closes the dialog only on 1.
  if (ReportDialogReadForCreate(controls, s) != 0) return -1;
  // The dialog closes with 1 whatever the runs return, as it always has; the
  // runners given by a front end tell the user what failed.
  (void)runners.spots(*s, s->Logsdir, s->Spots, s->FromDate, s->ToDate);
  (void)runners.songs(*s, s->Logsdir, s->Songs, s->FromDate, s->ToDate);
  return 1;
}

// Cancel keeps only the open-files box and three of the paths; the data folder, dates, times and
// report options keep their earlier values.
void ReportDialogCancel(DialogControls* controls, ReportSettings* s) {
  s->Openfiles = controls->IsChecked(kIdOpenfiles) ? 1 : 0;
  ReadPath(controls, kIdLogsdir, s->Logsdir);
  ReadPath(controls, kIdSpots, s->Spots);
  ReadPath(controls, kIdSongs, s->Songs);
}
