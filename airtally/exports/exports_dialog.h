// The "Exports..." dialog of the Airtally window, as data and logic without
// GUI calls: its layout is made from the exports' table (export_settings.h),
// one row per path or choice, so the dialog, the command line and Orvo.cnf
// name the same things. "Save" checks the choices and keeps them in Orvo.cnf;
// the main dialog's "Create" then writes the chosen exports with the reports
// (kExportingRunners). The front ends (win32, gtk) only bind widgets to this.
//
// User-interface thread only: the settings and the last run's log are
// process-wide, like the report settings.
#pragma once

#include <string>

#include "airtally/exports/export_settings.h"
#include "airtally/report_dialog.h"
#include "common/dialog_schema.h"

class DialogControls;

constexpr int kExportsDialogId = 102;
// The edit or check box of row i of kExportSettingRows is kIdExportFirst + 2i,
// the Browse button of a path row the id after it.
constexpr int kIdExportFirst = 1100;

// The dialog's layout, made from the table on first use.
const DialogLayout& ExportsDialogLayout();
int ExportControlId(int row);
// The row whose Browse button is buttonId, or -1.
int ExportBrowseRow(int buttonId);

// The exports of the program, loaded with the report settings.
extern ExportSettings g_exportSettings;

void ExportsDialogFill(DialogControls* controls, const ExportSettings& settings);
// "Save": reads every control into *settings and checks the choices (the
// names of the columns, the map, the completeness check's columns). At the
// first refused, focuses its edit, beeps, puts the reason in *message and
// returns the edit's id; returns 0 when all are valid.
int ExportsDialogRead(DialogControls* controls, ExportSettings* settings, std::string* message);
// "Save" whole: ExportsDialogRead into a copy of g_exportSettings; when
// valid, the copy becomes g_exportSettings and is saved. Returns 0 when saved,
// the refused edit's id (message set), or -1 when Orvo.cnf could not be
// written (message set; the choices stand for this run).
int ExportsDialogSave(DialogControls* controls, std::string* message);
// Keeps the exports' keys in the configuration file (nullptr: Orvo.cnf in
// the home folder), every other key as it was. 0 saved, -1 not.
int SaveExportSettings(ExportSettings* settings, const char* configName = nullptr);

// "Create" with the exports of g_exportSettings: the spots run writes the
// spots report with the spots export and the as-run proofs, the songs run the
// songs report with the plays, titles and completeness exports. Without any
// export they are the plain report runs. Outputs refused by the output guard
// are not written (the reports still are) and named in the message.
extern const ReportRunners kExportingRunners;
// What the last "Create" did with the exports, for the front end to show
// (where each went, failures, totals); empty when no export was asked for.
// Taking it empties it. *failed: an export was refused or not written.
std::string TakeExportRunMessage(bool* failed = nullptr);
