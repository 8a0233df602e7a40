// The main dialog's logic over the DialogControls interface: filling the
// controls from the settings, the typing aids of the date and time edits, the
// "Browse" buttons' choices, "Create" with its checks and the run of both
// reports, and "Cancel". The Win32 and GTK dialogs only bind their controls
// to these calls. User-interface thread only.
#pragma once

#include <cstddef>

#include "airtally/report_dialog_layout.h"
#include "airtally/run_outputs.h"

class DialogControls;
struct OutputRefusal;
struct ReportSettings;

// Fills the controls from settings (the dialog opens).
void ReportDialogFill(DialogControls* controls, const ReportSettings& settings);

// A notification from an edit: the date and time edits insert their
// separators as the user types.
void ReportDialogEditChanged(DialogControls* controls, int id);

// What a "Browse" button asks for; nullptr for other ids.
struct BrowseAction {
  int buttonId;
  int editId;         // the edit that receives the choice
  bool folder;        // true: choose a folder starting at the edit's text
  const char* caption;
  const char* filter;   // files only: "Text files (*.txt)"
  const char* pattern;  // files only: "*.txt"
};
const BrowseAction* ReportDialogBrowseAction(int buttonId);
// Puts a confirmed choice into the action's edit; a chosen file name without
// any '.' gets ".txt" appended.
void ReportDialogApplyChoice(DialogControls* controls, const BrowseAction& action,
                             const char* chosen);

// Copies every control into settings and checks the period and the daily
// window in order: start date, end date, start time, end time; then the two
// outputs, spots first, through CheckRunOutputs (run_outputs.h): neither may
// replace a day file of the logs folder, the catalogue, the settings, their
// backups, or the other report, nor name a folder or a device. At the first field refused, focuses and
// selects that edit, beeps and returns its id; the values read so far, the
// refused one included, stay in settings. An output refused also fills
// *refusal when refusal is given. Returns 0 when all are valid.
[[nodiscard]] int ReportDialogReadForCreate(DialogControls* controls, ReportSettings* settings,
                              OutputRefusal* refusal = nullptr);

// The two report runs, in the order "Create" calls them: spots, then songs.
using ReportRun = OutputResult (*)(const ReportSettings& settings, const char* logsdir,
                                   const char* path, int fromDay, int toDay);
struct ReportRunners {
  ReportRun spots;
  ReportRun songs;
};
extern const ReportRunners kReportRunners;  // RunSpotsReport, RunSongsReport

// "Create": reads and checks; when valid runs the spots report and then the
// songs report and returns 1 (the dialog closes with 1 whatever the runs
// returned). Returns -1 when a field was refused (the dialog stays open).
int ReportDialogCreate(DialogControls* controls, ReportSettings* settings,
                       const ReportRunners& runners = kReportRunners);

// "Cancel" (and the close box): copies only "Open files when done" and the
// three paths back into settings. The dialog closes with 0.
void ReportDialogCancel(DialogControls* controls, ReportSettings* settings);
