// The report program's self-test cases, each one run of the program in a home
// folder of its own. User-interface thread.
#include "airtally/gtk/airtally_self_test.h"

#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "airtally/gtk/airtally_program.h"
#include "airtally/exports/exports_dialog.h"
#include "airtally/gtk/exports_window.h"
#include "airtally/gtk/report_window.h"
#include "airtally/report_dialog_layout.h"
#include "airtally/report_settings.h"
#include "common/gtk/gtk_controls.h"
#include "common/gtk/gtk_dialog.h"
#include "common/gtk/gtk_hooks.h"
#include "common/gtk/gtk_layout_checks.h"
#include "common/gtk/layout_items.h"
#include "common/gtk/gtk_test_driver.h"
#include "common/path.h"
#include "common/time_text.h"
#include "platform/home.h"
#include "platform/ui_hooks.h"

namespace {

std::string g_folder;   // the test's output folder
std::string g_home;     // the present case's home folder
std::string g_samples;  // samples/ of the source tree
// Counted by CountingBeep, so a step can tell that refused input beeped exactly once.
int g_beeps = 0;
// Paths the program asked to view, in order; cleared before each case.
std::vector<std::string> g_viewed;

// Installed as the beep hook: it counts the beep and still sounds it when a display is open.
void CountingBeep() {
  ++g_beeps;
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_beep(display);
}

// Stands in for the report viewer. It records the path and returns 0, so no viewer process starts.
int RecordingViewer(const char*, const char* path) {
  g_viewed.push_back(path);
  return 0;
}

// --- The dialog under test ----------------------------------------------

GtkWidget* W(int id) { return ReportWindowControls()->Widget(id); }
// The text is read into a buffer of kPathSize bytes.
std::string Text(int id) {
  char text[kPathSize];
  ReportWindowControls()->GetText(id, text, sizeof text);
  return text;
}
bool Checked(int id) { return ReportWindowControls()->IsChecked(id); }
void Put(int id, const std::string& text) { gtk_entry_set_text(GTK_ENTRY(W(id)), text.c_str()); }
void Click(int id) { ClickWidget(W(id)); }
// Runs every pending GTK event, so the window shows recent changes before a screenshot.
void Pump() {
  while (gtk_events_pending()) gtk_main_iteration();
}
std::string Home(const char* name) { return g_home + "/" + name; }

// Turns a check into a step result, setting why only when the check fails.
int Expect(bool ok, std::string* why, const std::string& what) {
  if (ok) return kStepDone;
  *why = what;
  return kStepFailed;
}

// Returns kStepWait until the report window exists and has been drawn.
int DialogUp(std::string*) {
  GtkWidget* w = ReportWindowWidget();
  return w != nullptr && WindowDrawn(w) ? kStepDone : kStepWait;
}

// Passed to Later, so the click runs after the step returns and the next step can answer the modal
// dialog that the click opens.
void ClickCreate() { Click(kIdCreate); }
void ClickBrowseSongs() { Click(kIdBrowseSongs); }

// --- Case: defaults, typing aids, the save picker, "Create" ---------------

int ShowsDefaults(std::string* why) {
  // A first start in a fresh home shows Open files and Top 100 checked. The other Top choices and
  // both detail boxes are clear, and the start date and end time are empty.
  bool ok = Checked(kIdOpenfiles) && Checked(kIdTop100) && !Checked(kIdTop1000) &&
            !Checked(kIdTopAll) && !Checked(kIdOnlytop) && !Checked(kIdSpotDetails) &&
            Text(kIdFromDate).empty() && Text(kIdToTime).empty();
  return Expect(ok, why, "not the defaults of a first start");
}

// Tab from the first focus visits the controls in the table's order; of the
// Top group only the checked button.
int TabFollowsTable(std::string* why) {
  // Only kIdTop100 of the Top group is listed, as it is the one checked by default.
  const int order[] = {kIdLogsdir,   kIdBrowseLogsdir, kIdSpots,      kIdBrowseSpots,
                       kIdSongs,     kIdBrowseSongs,   kIdFromDate,   kIdToDate,
                       kIdFromTime,  kIdToTime,        kIdCreate,     kIdCancel,
                       kIdOpenfiles, kIdSpotDetails,   kIdOnlytop,    kIdTop100,
                       kIdDataFolder, kIdBrowseDataFolder, kIdFieldFile, kIdFieldCompilation,
                       kIdFieldMusic, kIdFieldLyrics,  kIdFieldType,  kIdFieldMisc};
  std::string mismatch =
      TabOrderMismatch(ReportWindowWidget(), ReportWindowControls(), order, std::size(order));
  return Expect(mismatch.empty(), why, mismatch);
}

// Full-length dates and times plus Top 100, so the fit check measures filled controls.
void FillLongest(GtkDialogControls* controls) {
  controls->SetText(kIdFromDate, "31/12/2002");
  controls->SetText(kIdToDate, "28/02/2059");
  controls->SetText(kIdFromTime, "23:59");
  controls->SetText(kIdToTime, "23:59");
  controls->SetChecked(kIdTop100, true);
}

int TextsFit(std::string* why) {
  GtkLayoutItem items[64];
  size_t count = ReportLayoutItems(items, std::size(items));
  const DialogLayout& layout = kReportDialogLayout;
  std::string notes;
  // Every layout item is measured under each of kFitCheckFonts. misfit names what does not fit;
  // notes are only printed.
  std::string misfit = DialogMisfitsWithFonts(kFitCheckFonts, kFitCheckFontCount, layout.caption,
                                              layout.width, layout.height, items, count,
                                              FillLongest, &notes);
  if (!notes.empty()) std::printf("%s", notes.c_str());
  return Expect(misfit.empty(), why, misfit);
}

// Keys sent through the X server in one burst, as a fast typist or a scanner
// sends them: each key must see the separator and the caret move of the key
// before it.
int BurstTypingInsertsSeparators(std::string* why) {
  struct Typed {
    int id;
    const char* keys;
    const char* shown;
  };
  // Keys are typed without separators, with the text expected. For example, 31122002 must show as
  // 31/12/2002, and 1230456 as 12:30:45.6.
  static const Typed cases[] = {{kIdFromDate, "31122002", "31/12/2002"},
                                {kIdToDate, "1/122002", "1/12/2002"},
                                {kIdFromTime, "1230456", "12:30:45.6"}};
  // This static state carries the case index and send time across calls, so this one step runs all
  // three cases, one per round.
  static size_t next = 0;
  static gint64 sentAt = 0;
  const Typed& c = cases[next];
  // First call for a case: clear the edit, focus it and send its keys, then wait.
  if (sentAt == 0) {
    Put(c.id, "");
    gtk_widget_grab_focus(W(c.id));
    if (!SendKeyBurst(ReportWindowWidget(), c.keys, why)) return kStepFailed;
    sentAt = g_get_monotonic_time();
    return kStepWait;
  }
  // The text is read only after half a second has passed and no event is pending.
  if (g_get_monotonic_time() - sentAt < G_USEC_PER_SEC / 2 || gtk_events_pending()) {
    return kStepWait;
  }
  int caret = gtk_editable_get_position(GTK_EDITABLE(W(c.id)));
  // The caret must end at the text's length, for example 10 for 31/12/2002.
  if (Text(c.id) != c.shown || caret != static_cast<int>(std::strlen(c.shown))) {
    *why = std::string("typed ") + c.keys + ", shows \"" + Text(c.id) + "\" with the caret at " +
           std::to_string(caret) + ", wanted \"" + c.shown + "\"";
    return kStepFailed;
  }
  sentAt = 0;
  // Resetting sentAt makes the next call start the next case; the step is done after the third.
  return ++next < std::size(cases) ? kStepWait : kStepDone;
}

int FillPeriod(std::string*) {
  Put(kIdFromDate, "15/07/2002");
  Put(kIdToDate, "21/07/2002");
  Put(kIdFromTime, "06:00");
  return kStepDone;
}

// Points the logs folder at the samples, then clicks songs Browse later so the next step can
// answer the save picker.
int OpenSavePicker(std::string*) {
  Put(kIdLogsdir, g_samples + "/logs");
  Later(ClickBrowseSongs);
  return kStepDone;
}

// Waits for a mapped file chooser whose title names SONGS. The step then enters the name without
// an extension, in the home folder.
int AnswerSavePicker(std::string* why) {
  GtkWidget* picker = RunningModalDialog();
  if (picker == nullptr || !GTK_IS_FILE_CHOOSER(picker) || !gtk_widget_get_mapped(picker)) {
    return kStepWait;
  }
  const char* title = gtk_window_get_title(GTK_WINDOW(picker));
  if (title == nullptr || std::strcmp(title, "Output file for SONGS") != 0) {
    return Expect(false, why, std::string("picker titled ") + (title ? title : "(none)"));
  }
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(picker), g_home.c_str());
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(picker), "songs");
  return kStepDone;
}

// The picker checks the name in the background before it takes OK; OK is
// pressed again until it has been taken.
int ChoiceGetsTxt(std::string* why) {
  // OK is clicked on every call while the picker is up, and why keeps the reason for waiting. The
  // step is done once the songs edit shows songs.txt in the home folder.
  if (GtkWidget* picker = RunningModalDialog()) {
    ClickWidget(gtk_dialog_get_widget_for_response(GTK_DIALOG(picker), GTK_RESPONSE_ACCEPT));
    *why = "the picker is still open";
    return kStepWait;
  }
  if (Text(kIdSongs) == Home("songs.txt")) return kStepDone;
  *why = "the songs edit shows \"" + Text(kIdSongs) + "\"";
  return kStepWait;
}

// Fills the spots path too, and pumps events so the screenshot shows it.
int Screenshot(std::string* why) {
  Put(kIdSpots, Home("spots.txt"));
  Pump();
  std::string path = g_folder + "/airtally-main.png";
  return Expect(SaveWindowPng(ReportWindowWidget(), path), why, "cannot save " + path);
}

// Create ends the dialog. RunAirtallyProgram then saves, opens the reports through RecordingViewer
// and returns, and CheckCreate reads the results.
int CreateCloses(std::string*) {
  Click(kIdCreate);
  return kStepDone;
}

const TestStep kCreateSteps[] = {
    {"dialog opens", DialogUp},
    {"first start shows the defaults", ShowsDefaults},
    {"the window has the program's icon", ProgramIconSet},
    {"the first edit has the focus, Tab follows the table", TabFollowsTable},
    {"every text fits its control, with each font", TextsFit},
    {"date and time edits insert separators under a burst of keys", BurstTypingInsertsSeparators},
    {"the period typed", FillPeriod},
    {"songs Browse opens the save picker", OpenSavePicker},
    {"save picker answered with \"songs\"", AnswerSavePicker},
    {"a chosen name without '.' gets .txt", ChoiceGetsTxt},
    {"screenshot airtally-main.png", Screenshot},
    {"Create runs the reports", CreateCloses},
};

// The whole file as bytes; empty when it cannot be opened.
std::string ReadAll(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

void CheckCreate() {
  ReportSettings s;
  if (LoadReportSettings(&s) != 0) FailSelfTest("Create", "no Orvo.cnf after the run");
  // The end time was left empty, and the saved ToTime must be 1440. Top 100 is the default left
  // untouched.
  if (s.FromDate != ParseDate("15/07/2002") || s.ToDate != ParseDate("21/07/2002") ||
      s.FromTime != ParseTimeOfDay("06:00") || s.ToTime != 1440 || s.Top != 100) {
    FailSelfTest("Create", "settings saved are not the dialog's");
  }
  if (ReadAll(Home("spots.txt")).empty() || ReadAll(Home("songs.txt")).empty()) {
    FailSelfTest("Create", "a report is missing or empty");
  }
  // A fresh file lists the thirteen keys in the table's order.
  std::string config = ReadAll(Home("Orvo.cnf"));
  // Each key is searched from where the previous one was found, so a key written before its
  // predecessor is not found and fails.
  size_t at = 0;
  for (const ReportSettingKey& row : kReportSettingKeys) {
    size_t found = config.find(std::string(row.key) + "=", at);
    if (found == std::string::npos) FailSelfTest("Create", std::string("key out of order: ") + row.key);
    at = found;
  }
  // The viewer must have been asked for spots first, then songs, and for nothing else.
  if (g_viewed != std::vector<std::string>{Home("spots.txt"), Home("songs.txt")}) {
    FailSelfTest("Create", "the viewer was not asked for both reports, spots first");
  }
  PassSelfTest("Create wrote both reports, saved Orvo.cnf and opened the reports");
}

// --- Case: a refused field, then "Cancel" --------------------------------

int RefusedFieldStays(std::string* why) {
  // April has 30 days, so Create must refuse 31/4/2002. The dialog must stay open, with the focus
  // on the start date, its whole text selected and exactly one beep.
  Put(kIdFromDate, "31/4/2002");
  Put(kIdToDate, "1/5/2002");
  int beeps = g_beeps;
  Click(kIdCreate);
  GtkWidget* window = ReportWindowWidget();
  if (window == nullptr) return Expect(false, why, "the dialog closed");
  gint start = -1, end = -1;
  gtk_editable_get_selection_bounds(GTK_EDITABLE(W(kIdFromDate)), &start, &end);
  if (gtk_window_get_focus(GTK_WINDOW(window)) != W(kIdFromDate)) {
    return Expect(false, why, "focus is not on the start date");
  }
  if (start != 0 || end != static_cast<gint>(std::strlen("31/4/2002"))) {
    return Expect(false, why, "the start date's text is not selected");
  }
  return Expect(g_beeps == beeps + 1, why, "no beep");
}

int ClickCancel(std::string*) {
  Click(kIdCancel);
  return kStepDone;
}

const TestStep kRefusedSteps[] = {
    {"dialog opens", DialogUp},
    {"31/4/2002 is refused: focus, selection, beep, dialog stays", RefusedFieldStays},
    {"Cancel", ClickCancel},
};

// Runs in the refused case's home: Cancel there saved the refused text, and the next start shows
// it as #ERROR#.
int ShowsErrorDate(std::string* why) {
  return Expect(Text(kIdFromDate) == "#ERROR#", why,
                "the start date shows \"" + Text(kIdFromDate) + "\"");
}

const TestStep kErrorShownSteps[] = {
    {"dialog opens", DialogUp},
    {"the refused date saved by Cancel shows as #ERROR#", ShowsErrorDate},
    {"Cancel", ClickCancel},
};

// --- Case: what "Cancel" keeps -------------------------------------------

void PrepareCancel() {
  // Writes Orvo.cnf before the dialog starts, with Top 1000 and a logs folder, so values kept by
  // Cancel can be told from defaults.
  ReportSettings s;
  SetDefaultReportSettings(&s);
  std::snprintf(s.Logsdir, sizeof s.Logsdir, "%s", "old-logs");
  s.Top = 1000;
  if (SaveReportSettings(&s) != 0) FailSelfTest("settings", "Orvo.cnf could not be saved");
}

// Changes every kind of control and then presses Cancel. CheckCancel expects only the three paths
// and Open files to be saved.
int CancelAfterEdits(std::string* why) {
  if (!Checked(kIdTop1000)) return Expect(false, why, "\"1000\" is not checked for Top 1000");
  Put(kIdLogsdir, "new-logs");
  Put(kIdSpots, "new-spots.txt");
  Put(kIdSongs, "new-songs.txt");
  Put(kIdDataFolder, "new-data");
  Put(kIdFromDate, "1/1/2002");
  Click(kIdOpenfiles);
  Click(kIdOnlytop);
  Click(kIdTopAll);
  Click(kIdFieldMisc);
  Click(kIdCancel);
  return kStepDone;
}

const TestStep kCancelSteps[] = {
    {"dialog opens", DialogUp},
    {"edits, then Cancel", CancelAfterEdits},
};

void CheckCancel() {
  ReportSettings s;
  (void)LoadReportSettings(&s);  // a missing file shows as the defaults, checked below
  // Open files starts checked and is clicked once, so 0 shows its new state was saved.
  bool kept = std::strcmp(s.Logsdir, "new-logs") == 0 && std::strcmp(s.Spots, "new-spots.txt") == 0 &&
              std::strcmp(s.Songs, "new-songs.txt") == 0 && s.Openfiles == 0;
  // Values from PrepareCancel and the defaults must stand: Top 1000, no fields, no data folder and
  // no start date.
  bool left = s.Onlytop == 0 && s.Top == 1000 && s.DumpFields == 0 && s.DataFolder[0] == '\0' &&
              s.FromDate == 0;
  if (!kept) FailSelfTest("Cancel", "the three paths and Open files were not saved");
  if (!left) FailSelfTest("Cancel", "Cancel saved a control it must not read");
  if (!g_viewed.empty()) FailSelfTest("Cancel", "a viewer was started after Cancel");
  PassSelfTest("Cancel saved only the paths and Open files when done");
}

// --- Case: Top and field boxes through Orvo.cnf --------------------------

int CreateWithAllAndFields(std::string*) {
  Put(kIdLogsdir, g_samples + "/logs");
  Put(kIdFromDate, "15/7/2002");
  Put(kIdToDate, "16/7/2002");
  Put(kIdSongs, Home("songs.txt"));
  Put(kIdSpots, "");
  Put(kIdDataFolder, g_home);  // holds no Songs.db
  Click(kIdOpenfiles);
  Click(kIdTopAll);
  Click(kIdFieldCompilation);
  Click(kIdFieldType);
  // Clicked later, so AnswerCatalogueError can answer the modal error box that Create raises.
  Later(ClickCreate);
  return kStepDone;
}

int AnswerCatalogueError(std::string* why) {
  GtkWidget* box = RunningModalDialog();
  if (box == nullptr || !GTK_IS_MESSAGE_DIALOG(box)) return kStepWait;
  const char* title = gtk_window_get_title(GTK_WINDOW(box));
  if (title == nullptr || std::strcmp(title, "Error") != 0) {
    return Expect(false, why, std::string("message box titled ") + (title ? title : "(none)"));
  }
  gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  return kStepDone;
}

const TestStep kRoundTripSteps[] = {
    {"dialog opens", DialogUp},
    {"All, Compilation and Type checked, Create", CreateWithAllAndFields},
    {"a missing Songs.db shows the \"Error\" message box", AnswerCatalogueError},
};

// Runs at the next start in the round-trip case's home. Each box must show the state that case
// saved, and Open files, clicked once from its checked default, must be clear.
int ShowsSavedChoices(std::string* why) {
  struct Box {
    int id;
    bool checked;
  };
  const Box boxes[] = {{kIdTop100, false},          {kIdTop1000, false},      {kIdTopAll, true},
                       {kIdFieldFile, false},       {kIdFieldCompilation, true},
                       {kIdFieldMusic, false},      {kIdFieldLyrics, false},  {kIdFieldType, true},
                       {kIdFieldMisc, false},       {kIdOpenfiles, false}};
  for (const Box& b : boxes) {
    if (Checked(b.id) != b.checked) {
      return Expect(false, why, "control " + std::to_string(b.id) + " is not as saved");
    }
  }
  Click(kIdCancel);
  return kStepDone;
}

const TestStep kReadBackSteps[] = {
    {"dialog opens", DialogUp},
    {"All and the field boxes come back checked", ShowsSavedChoices},
};

void CheckRoundTrip() {
  ReportSettings s;
  (void)LoadReportSettings(&s);  // a missing file shows as the defaults, checked below
  // Top must be kTopAll, and DumpFields the sum of the Compilation and Type flags.
  if (s.Top != kTopAll || s.DumpFields != kDumpCompilation + kDumpType) {
    FailSelfTest("round trip", "Orvo.cnf holds Top " + std::to_string(s.Top) + ", DumpFields " +
                                   std::to_string(s.DumpFields));
  }
  PassSelfTest("Top 1000000 and DumpFields 18 saved");
}

// --- Case: the Exports dialog from the menu button, then "Create" --------

GtkWidget* X(int id) { return ExportsWindowControls()->Widget(id); }
// Control id of the export row whose option matches; 0 when none does.
int Row(const char* option) {
  for (int i = 0; i < kExportSettingCount; ++i) {
    if (std::strcmp(kExportSettingRows[i].option, option) == 0) return ExportControlId(i);
  }
  return 0;
}

// Activates the first item of the menu button's menu, the one AddExportsMenuButton appends.
void ActivateExportsItem() {
  GtkMenu* menu = gtk_menu_button_get_popup(GTK_MENU_BUTTON(ExportsMenuButton()));
  GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
  if (items != nullptr) gtk_menu_item_activate(GTK_MENU_ITEM(items->data));
  g_list_free(items);
}

// The menu button must not take the focus. Its item is activated later, because it runs the
// Exports dialog modally.
int MenuButtonOpensExports(std::string* why) {
  GtkWidget* button = ExportsMenuButton();
  if (button == nullptr || !gtk_widget_get_mapped(button)) return kStepWait;
  if (gtk_widget_get_can_focus(button)) return Expect(false, why, "the menu button takes the focus");
  Later(ActivateExportsItem);
  return kStepDone;
}

int ExportsUp(std::string* why) {
  GtkWidget* w = ExportsWindowWidget();
  if (w == nullptr || !WindowDrawn(w)) return kStepWait;
  std::string path = g_folder + "/airtally-exports.png";
  return Expect(SaveWindowPng(w, path), why, "cannot save " + path);
}

int ExportsTextsFit(std::string* why) {
  GtkLayoutItem items[64];
  const DialogLayout& layout = ExportsDialogLayout();
  size_t count = MakeLayoutItems(layout, items, std::size(items));
  std::string notes;
  std::string misfit = DialogMisfitsWithFonts(kFitCheckFonts, kFitCheckFontCount, layout.caption,
                                              layout.width, layout.height, items, count, nullptr,
                                              &notes);
  if (!notes.empty()) std::printf("%s", notes.c_str());
  return Expect(misfit.empty(), why, misfit);
}

void ClickSave() { ClickWidget(X(kIdOk)); }

// nonsense is no known column, so Save must refuse it.
int TypeUnknownColumn(std::string*) {
  gtk_entry_set_text(GTK_ENTRY(X(Row("--plays-columns"))), "date,nonsense");
  Later(ClickSave);
  return kStepDone;
}

// The text of the message box on screen, answered with OK; false while none
// is shown.
bool AnswerMessage(std::string* shown) {
  GtkWidget* box = RunningModalDialog();
  if (box == nullptr || !GTK_IS_MESSAGE_DIALOG(box) || !gtk_widget_get_mapped(box)) return false;
  gchar* text = nullptr;
  // The message text is copied and freed before the box is answered.
  g_object_get(box, "text", &text, nullptr);
  *shown = text ? text : "";
  g_free(text);
  gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  return true;
}

// The message names the refused column; once it is answered, the dialog is
// still there with the focus on the columns edit.
int UnknownColumnRefused(std::string* why) {
  // On the first calls the step waits for the message and checks its text. Once it is answered,
  // the later calls wait for the box to go, then check the focus.
  static bool answered = false;
  if (!answered) {
    std::string shown;
    if (!AnswerMessage(&shown)) return kStepWait;
    answered = true;
    if (shown.find("nonsense") == std::string::npos) {
      return Expect(false, why, "the message says \"" + shown + "\"");
    }
    return kStepWait;
  }
  // Once the box is gone, the Exports dialog is itself the running modal window.
  if (RunningModalDialog() != nullptr && RunningModalDialog() != ExportsWindowWidget()) {
    return kStepWait;
  }
  if (ExportsWindowWidget() == nullptr) return Expect(false, why, "Save closed the dialog");
  return Expect(gtk_window_get_focus(GTK_WINDOW(ExportsWindowWidget())) ==
                    X(Row("--plays-columns")),
                why, "the columns edit has not the focus");
}

// The as-run folder is the home, where CheckExports counts the .html pages written.
int FillExports(std::string*) {
  gtk_entry_set_text(GTK_ENTRY(X(Row("--plays-columns"))), "date,start,artist,title,in_catalogue");
  gtk_entry_set_text(GTK_ENTRY(X(Row("--titles-csv"))), Home("titles.csv").c_str());
  gtk_entry_set_text(GTK_ENTRY(X(Row("--asrun"))), g_home.c_str());
  gtk_entry_set_text(GTK_ENTRY(X(Row("--station"))), "Radio Self Test");
  Later(ClickSave);
  return kStepDone;
}

// Waits until Save has closed the window; g_exportSettings must then hold the typed titles path.
int ExportsSaved(std::string* why) {
  if (ExportsWindowWidget() != nullptr) return kStepWait;
  return Expect(Home("titles.csv") == g_exportSettings.TitlesCsv, why, "the titles path not kept");
}

int FillRun(std::string*) {
  Put(kIdLogsdir, g_samples + "/logs");
  Put(kIdSpots, Home("spots.txt"));
  Put(kIdSongs, Home("songs.txt"));
  Put(kIdFromDate, "15/07/2002");
  Put(kIdToDate, "21/07/2002");
  Later(ClickCreate);
  return kStepDone;
}

// After Create, the message must name the titles export path and mention the as-run proofs.
int CreateTellsWhereExportsWent(std::string* why) {
  std::string shown;
  if (!AnswerMessage(&shown)) return kStepWait;
  return Expect(shown.find("Titles export: " + Home("titles.csv")) != std::string::npos &&
                    shown.find("As-run proofs: ") != std::string::npos,
                why, "the message says \"" + shown + "\"");
}

const TestStep kExportsSteps[] = {
    {"dialog opens", DialogUp},
    {"the menu button's Exports... opens the Exports dialog", MenuButtonOpensExports},
    {"screenshot airtally-exports.png", ExportsUp},
    {"every text of the Exports dialog fits, with each font", ExportsTextsFit},
    {"an unknown column typed, Save", TypeUnknownColumn},
    {"it is refused at its edit, with a message naming it", UnknownColumnRefused},
    {"paths and choices typed, Save", FillExports},
    {"Save kept the choices and closed", ExportsSaved},
    {"the period typed, Create", FillRun},
    {"Create says where the exports went", CreateTellsWhereExportsWent},
};

void CheckExports() {
  ExportSettings kept;
  LoadExportSettings(&kept);
  if (Home("titles.csv") != kept.TitlesCsv || std::strcmp(kept.Station, "Radio Self Test") != 0) {
    FailSelfTest("Exports", "Orvo.cnf does not hold the dialog's choices");
  }
  std::string titles = ReadAll(Home("titles.csv"));
  // rfind from position 0 is a prefix test on the CSV's header line.
  if (titles.rfind("artist,title,in_catalogue,Plays,", 0) != 0) {
    FailSelfTest("Exports", "the titles export is missing or has other columns");
  }
  // Counts .html files in the home. A folder that cannot be opened reads as none and fails the
  // case.
  GDir* dir = g_dir_open(g_home.c_str(), 0, nullptr);
  int pages = 0;
  while (const char* name = dir ? g_dir_read_name(dir) : nullptr) {
    if (g_str_has_suffix(name, ".html")) ++pages;
  }
  if (dir) g_dir_close(dir);
  if (pages == 0) FailSelfTest("Exports", "no as-run page");
  if (ReadAll(Home("songs.txt")).empty()) FailSelfTest("Exports", "the songs report is missing");
  PassSelfTest("Exports kept in Orvo.cnf, and written by Create with the reports");
}

// --- Running the cases ---------------------------------------------------

struct Case {
  const char* home;  // a new folder, or the previous case's when nullptr
  // Runs after the home is set and before the program starts.
  void (*prepare)();
  const TestStep* steps;
  size_t stepCount;
  // Runs after the program returns; nullptr when a later case or none checks the result.
  void (*check)();
};

// Order matters: the two entries with a nullptr home run in the previous case's folder and read
// what it saved.
const Case kCases[] = {
    {"create", nullptr, kCreateSteps, std::size(kCreateSteps), CheckCreate},
    {"refused", nullptr, kRefusedSteps, std::size(kRefusedSteps), nullptr},
    {nullptr, nullptr, kErrorShownSteps, std::size(kErrorShownSteps), nullptr},
    {"cancel", PrepareCancel, kCancelSteps, std::size(kCancelSteps), CheckCancel},
    {"roundtrip", nullptr, kRoundTripSteps, std::size(kRoundTripSteps), CheckRoundTrip},
    {nullptr, nullptr, kReadBackSteps, std::size(kReadBackSteps), nullptr},
    {"exports", nullptr, kExportsSteps, std::size(kExportsSteps), CheckExports},
};

// After the last step, a watchdog is armed that waits for the dialog to close; it is disarmed once
// the program returns.
void StepsFinished() { ArmWatchdog("the dialog closes"); }

}  // namespace

// For each case: a fresh home (old Orvo.cnf, its backup and both reports removed), prepare, start
// the steps, run the program with the recording viewer, disarm the watchdog, then check. A failing
// check ends the process.
int RunAirtallySelfTest(const char* folder) {
  g_folder = folder;
  // The sample logs are required; without them the test fails before any case runs.
  const char* samples = std::getenv("ORVO_SAMPLES");
  if (samples == nullptr || samples[0] == '\0') FailSelfTest("start", "ORVO_SAMPLES is not set");
  g_samples = samples;
  g_mkdir_with_parents(folder, 0755);
  SetBeepHook(CountingBeep);
  for (const Case& c : kCases) {
    if (c.home) {
      g_home = g_folder + "/" + c.home;
      g_mkdir_with_parents(g_home.c_str(), 0755);
      for (const char* name : {"Orvo.cnf", "Orvo.cnf.bak", "spots.txt", "songs.txt"}) {
        g_remove(Home(name).c_str());
      }
      SetHomeFolder(g_home.c_str());
    }
    if (c.prepare) c.prepare();
    g_viewed.clear();
    StartTestSteps(c.steps, c.stepCount, StepsFinished);
    // The steps run inside the dialog's loop. The call returns once the dialog has closed and the
    // reports have gone to the viewer.
    RunAirtallyProgram(RecordingViewer);
    DisarmWatchdog();
    if (c.check) c.check();
  }
  std::printf("airtally self-test passed\n");
  return 0;
}
