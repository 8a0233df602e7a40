// The Exports dialog's layout and logic. See exports_dialog.h.
#include "airtally/exports/exports_dialog.h"

#include <cstdio>
#include <cstring>

#include "airtally/exports/export_run.h"
#include "airtally/songs_report.h"
#include "airtally/spots_report.h"
#include "common/config_store.h"
#include "common/dialog_controls.h"
#include "common/text_util.h"
#include "platform/file.h"

ExportSettings g_exportSettings;

namespace {

// Row i sits at y = kTop + i * kRowHeight.
constexpr int kRowHeight = 16;
constexpr int kTop = 6;
constexpr int kWidth = 300;
constexpr unsigned kEditStyle = kStyleBorder | kStyleAutoHScroll | kStyleTabStop | kStyleGroupStart;
constexpr unsigned kButtonStyle = kStyleTabStop | kStyleGroupStart;
// A label, an edit or check box, and a Browse button per row; Save, Cancel.
constexpr size_t kControlCount = kExportSettingCount * 3 + 2;

ControlLayout g_controls[kControlCount];
DialogLayout g_layout;

// A flag row gets only a check box, with no label. A text row gets a label and a 205-wide edit. A
// path row gets a 150-wide edit and a Browse button at id + 1. n counts the controls actually
// placed. With 12 rows, Save and Cancel sit at y = 6 + 12 * 16 + 4 = 202, and the dialog is 222
// high.
void MakeLayout() {
  size_t n = 0;
  for (int i = 0; i < kExportSettingCount; ++i) {
    const ExportSettingRow& row = kExportSettingRows[i];
    int y = kTop + i * kRowHeight;
    int id = ExportControlId(i);
    if (row.kind == ExportSettingKind::kFlag) {
      g_controls[n++] = {id, ControlKind::kAutoCheckBox, row.label, 88, y, 200, 10, kButtonStyle};
      continue;
    }
    g_controls[n++] = {kIdNone, ControlKind::kStatic, row.label, 5, y + 2, 80, 8, kStyleGroupStart};
    bool path = row.kind == ExportSettingKind::kFile || row.kind == ExportSettingKind::kFolder;
    g_controls[n++] = {id, ControlKind::kEdit, "", 88, y, path ? 150 : 205, 12, kEditStyle};
    if (path) {
      g_controls[n++] = {id + 1, ControlKind::kPushButton, "Browse", 243, y - 1, 50, 14,
                         kButtonStyle};
    }
  }
  int y = kTop + kExportSettingCount * kRowHeight + 4;
  g_controls[n++] = {kIdOk, ControlKind::kDefaultPushButton, "Save", 188, y, 50, 14, kButtonStyle};
  g_controls[n++] = {kIdCancel, ControlKind::kPushButton, "Cancel", 243, y, 50, 14, kButtonStyle};
  g_layout = {kExportsDialogId, "Exports", kWidth, y + 20, "MS Sans Serif", 8, 0,
              kFrameModal | kFrameCaption | kFrameSystemMenu, g_controls, n};
}

// Returns the id so the caller can return it as its refusal.
int Refuse(DialogControls* controls, int id) {
  controls->Focus(id);
  controls->SelectAll(id);
  controls->Beep();
  return id;
}

// The option only has to begin with a row's option, and the first such row wins. No match gives
// row 0.
int RowOfOption(const std::string& option) {
  for (int i = 0; i < kExportSettingCount; ++i) {
    if (option.compare(0, std::strlen(kExportSettingRows[i].option), kExportSettingRows[i].option) ==
        0) {
      return i;
    }
  }
  return 0;
}

// The run of one "Create": the log and its message.
ExportRunLog g_log;
ExportChoices g_choices;
// Set by the spots runner for one Create and read by the songs runner that follows, which clears
// it. The log and choices carry over between the two runs in the same way.
bool g_exporting = false;
bool g_failed = false;
std::string g_message;

// Outcomes without a path are skipped. A failure reads, for example, "Cannot create the plays
// export "p.csv": " followed by the reason. kOutputNotWritten says "write"; any other failure says
// "create".
void AppendOutcomes(const ExportRunLog& log) {
  for (const OutputOutcome& o : log.outcomes) {
    if (o.path.empty()) continue;
    if (o.result == 0) {
      g_message += std::string(o.name) + ": " + o.path + "\n";
      continue;
    }
    g_failed = true;
    char reason[256] = "";
    if (o.result == kOutputNotAFile) {
      CopyText(reason, "it is a folder or a device, not a file");
    } else {
      SystemErrorText(o.error, reason, sizeof reason);
    }
    g_message += std::string("Cannot ") + (o.result == kOutputNotWritten ? "write" : "create") +
                 " the " + o.failure + " \"" + o.path + "\": " + reason + "\n";
  }
  for (const std::string& line : log.totals) g_message += line + "\n";
}

// The logs folder, path and dates come from s; the arguments are ignored.
OutputResult RunSpotsExporting(const ReportSettings& s, const char* /*logsdir*/,
                               const char* /*path*/, int /*from*/, int /*to*/) {
  g_message.clear();
  g_failed = false;
  g_log = ExportRunLog();
  g_exporting = AnyExport(g_exportSettings);
  if (!g_exporting) return RunSpotsReport(s, s.Logsdir, s.Spots, s.FromDate, s.ToDate);
  std::string option, value;
  g_choices = ExportChoices();
  OutputRefusal refusal;
  // The choices are read before the outputs are checked. Either refusal falls back to the plain
  // spots report and leaves its reason in the message.
  if (!ReadExportChoices(g_exportSettings, &g_choices, &option, &value)) {
    g_message = "Exports not written: " + option + " refused \"" + value + "\"\n";
    g_exporting = false;
  } else if (CheckRunOutputs(s, &g_exportSettings, &refusal) != 0) {
    g_message = std::string("Exports not written: ") + refusal.field + " \"" + refusal.path +
                "\": " + refusal.reason + "\n";
    g_exporting = false;
  }
  g_failed = !g_message.empty();
  if (!g_exporting) return RunSpotsReport(s, s.Logsdir, s.Spots, s.FromDate, s.ToDate);
  // The spots outcomes stay in g_log and are put into the message together with the songs outcomes
  // by RunSongsExporting.
  RunSpotsAndExports(s, g_exportSettings, g_choices, &g_log);
  if (g_log.refused) {
    g_message = std::string("Exports not written: ") + g_log.refusal.field + " \"" +
                g_log.refusal.path + "\": " + g_log.refusal.reason + "\n";
    g_exporting = false;
    g_failed = true;
    return RunSpotsReport(s, s.Logsdir, s.Spots, s.FromDate, s.ToDate);
  }
  // Returned even when an export failed; failures reach the front end only through the message.
  return kOutputWritten;  // the exports' outcomes go to the message
}

OutputResult RunSongsExporting(const ReportSettings& s, const char* /*logsdir*/,
                               const char* /*path*/, int /*from*/, int /*to*/) {
  // Exports are written only when the spots run of the same Create set g_exporting. Clearing it
  // afterwards makes a later songs run plain.
  if (!g_exporting) return RunSongsReport(s, s.Logsdir, s.Songs, s.FromDate, s.ToDate);
  RunSongsAndExports(s, g_exportSettings, g_choices, &g_log);
  AppendOutcomes(g_log);
  g_exporting = false;
  return kOutputWritten;  // the exports' outcomes go to the message
}

}  // namespace

const ReportRunners kExportingRunners = {RunSpotsExporting, RunSongsExporting};

const DialogLayout& ExportsDialogLayout() {
  if (g_layout.controls == nullptr) MakeLayout();
  return g_layout;
}

// Each row takes two ids: the edit or check box is even from kIdExportFirst, and Browse is odd.
int ExportControlId(int row) { return kIdExportFirst + 2 * row; }

// For example, 1109 gives offset 9, which is odd, so row 4, a folder, and the answer is 4. 1111
// gives row 5, a text row, and the answer is -1. Any even offset gives -1.
int ExportBrowseRow(int buttonId) {
  int offset = buttonId - kIdExportFirst;
  if (offset < 0 || offset % 2 != 1 || offset / 2 >= kExportSettingCount) return -1;
  ExportSettingKind kind = kExportSettingRows[offset / 2].kind;
  return kind == ExportSettingKind::kFile || kind == ExportSettingKind::kFolder ? offset / 2 : -1;
}

void ExportsDialogFill(DialogControls* controls, const ExportSettings& settings) {
  for (int i = 0; i < kExportSettingCount; ++i) {
    const ExportSettingRow& row = kExportSettingRows[i];
    if (row.kind == ExportSettingKind::kFlag) {
      controls->SetChecked(ExportControlId(i), ExportFlagSet(settings, row));
    } else {
      controls->SetText(ExportControlId(i), ExportText(settings, row));
      // kPathSize - 1 leaves room for the terminator.
      controls->LimitText(ExportControlId(i), static_cast<int>(kPathSize - 1));
    }
  }
}

int ExportsDialogRead(DialogControls* controls, ExportSettings* settings, std::string* message) {
  for (int i = 0; i < kExportSettingCount; ++i) {
    const ExportSettingRow& row = kExportSettingRows[i];
    if (row.kind == ExportSettingKind::kFlag) {
      *ExportFlag(settings, row) = controls->IsChecked(ExportControlId(i)) ? 1 : 0;
    } else {
      // Every control is copied into *settings before anything is checked, so *settings holds the
      // unchecked values even when a check refuses.
      controls->GetText(ExportControlId(i), ExportText(settings, row), kPathSize);
    }
  }
  ExportChoices choices;
  std::string option, value;
  if (!ReadExportChoices(*settings, &choices, &option, &value)) {
    *message = "Not known: \"" + value + "\" (" + option + ")";
    return Refuse(controls, ExportControlId(RowOfOption(option)));
  }
  const char* folder = settings->AsRunFolder;
  if (folder[0] != '\0' && !IsDirectoryPath(folder)) {
    *message = std::string("Not a folder: \"") + folder + "\"";
    return Refuse(controls, ExportControlId(RowOfOption("--asrun")));
  }
  return 0;
}

// A refused read changes only the copy, so g_exportSettings stays as it was. A failed save keeps
// the new choices in g_exportSettings.
int ExportsDialogSave(DialogControls* controls, std::string* message) {
  ExportSettings chosen = g_exportSettings;
  int refused = ExportsDialogRead(controls, &chosen, message);
  if (refused != 0) return refused;
  g_exportSettings = chosen;
  if (SaveExportSettings(&g_exportSettings) == 0) return 0;
  *message = "The exports could not be saved to Orvo.cnf.";
  return -1;
}

int SaveExportSettings(ExportSettings* settings, const char* configName) {
  (void)ConfigLoad(configName);  // none: an empty store; unreadable: the save refuses
  SetExportSettingKeys(settings);
  int result = ConfigSave();
  ConfigRelease();
  return result == 0 ? 0 : -1;
}

std::string TakeExportRunMessage(bool* failed) {
  if (failed != nullptr) *failed = g_failed;
  g_failed = false;
  std::string message;
  // The swap hands over the message and leaves g_message empty for the next Create.
  message.swap(g_message);
  return message;
}
