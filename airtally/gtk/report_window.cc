// The main dialog's window: widget events to the dialog logic. User-interface
// thread only; one dialog at a time.
#include "airtally/gtk/report_window.h"

#include <iterator>

#include "airtally/exports/exports_dialog.h"
#include "airtally/gtk/exports_window.h"
#include "airtally/report_dialog.h"
#include "airtally/report_dialog_layout.h"
#include "airtally/report_settings.h"
#include "common/gtk/gtk_choosers.h"
#include "common/gtk/gtk_controls.h"
#include "common/gtk/gtk_dialog.h"
#include "common/gtk/gtk_hooks.h"
#include "common/gtk/layout_items.h"
#include "common/path.h"
#include "common/time_text.h"

namespace {

// One open dialog: its widgets, the settings it fills from and writes back to, and its modal run
// state. RunReportWindow keeps it on its stack for the whole modal run.
struct ReportWindow {
  GtkDialogWindow dialog;
  GtkDialogControls controls;
  ReportSettings* settings = nullptr;
  ModalRun run;
};
// The dialog now running. The runners get no context pointer, so they reach the window through
// this, and so do the self-test accessors; RunReportWindow saves the previous value and puts it
// back, so nested runs unwind in order.
ReportWindow* g_window = nullptr;

// The wait cursor is on from the start of the first report to the end of the last.
OutputResult RunSpotsWaiting(const ReportSettings& s, const char* logsdir, const char* path,
                             int from, int to) {
  ShowWaitCursor(g_window->dialog.window, true);
  return kExportingRunners.spots(s, logsdir, path, from, to);
}
OutputResult RunSongsWaiting(const ReportSettings& s, const char* logsdir, const char* path,
                             int from, int to) {
  OutputResult result = kExportingRunners.songs(s, logsdir, path, from, to);
  ShowWaitCursor(g_window->dialog.window, false);
  return result;
}
// ReportDialogCreate calls spots before songs, which matches where these wrappers turn the wait
// cursor on and off.
constexpr ReportRunners kWaitingRunners = {RunSpotsWaiting, RunSongsWaiting};

// The edit changes only when a chooser reports a choice; cancelling either chooser leaves the edit
// as it was.
void Browse(ReportWindow* w, const BrowseAction& action) {
  GtkWindow* owner = GTK_WINDOW(w->dialog.window);
  char path[kPathSize];
  if (action.folder) {
    // The folder chooser starts from the edit's current text, so path is filled before the call.
    w->controls.GetText(action.editId, path, sizeof path);
    if (ChooseFolder(owner, action.caption, path, sizeof path)) {
      ReportDialogApplyChoice(&w->controls, action, path);
    }
  } else if (ChooseSaveFile(owner, action.caption, action.filter, action.pattern, path,
                            sizeof path) > 0) {
    ReportDialogApplyChoice(&w->controls, action, path);
  }
}

void OnCommand(void* user, int id) {
  ReportWindow* w = static_cast<ReportWindow*>(user);
  // Commands still queued after EndModal are dropped, so a late click cannot run the reports a
  // second time.
  if (w->run.ended) return;
  if (const BrowseAction* action = ReportDialogBrowseAction(id)) {
    Browse(w, *action);
  } else if (id == kIdCreate) {
    // A refused field makes ReportDialogCreate return -1, which keeps the dialog open with focus
    // on that field; only 1 shows the export message and closes it.
    if (ReportDialogCreate(&w->controls, w->settings, kWaitingRunners) == 1) {
      ShowExportRunMessage();
      EndModal(&w->run, 1);
    }
  } else if (id == kIdCancel) {
    ReportDialogCancel(&w->controls, w->settings);
    EndModal(&w->run, 0);
  }
}

// Only the date and time edits react, by reformatting their text; for other ids this does nothing.
void OnEditChanged(void* user, int id) {
  ReportDialogEditChanged(&static_cast<ReportWindow*>(user)->controls, id);
}

}  // namespace

size_t ReportLayoutItems(GtkLayoutItem* items, size_t capacity) {
  return MakeLayoutItems(kReportDialogLayout, items, capacity);
}

int RunReportWindow(ReportSettings* settings) {
  const DialogLayout& layout = kReportDialogLayout;
  GtkLayoutItem items[64];
  size_t count = ReportLayoutItems(items, std::size(items));
  ReportWindow window;
  window.settings = settings;
  // Every event carries &window as its user pointer, so the widgets are destroyed before window
  // goes out of scope.
  window.dialog = BuildDialog(layout.caption, layout.width, layout.height, nullptr, items, count,
                              &window.controls, GtkDialogEvents{OnCommand, OnEditChanged, &window});
  ReportDialogFill(&window.controls, *settings);
  AddExportsMenuButton(window.dialog.window, layout.caption);

  // The outer window and owner are saved here and restored in reverse order once RunModal returns.
  ReportWindow* outer = g_window;
  GtkWindow* outerOwner = DialogOwner();
  g_window = &window;
  SetDialogOwner(GTK_WINDOW(window.dialog.window));
  int result = RunModal(window.dialog.window, &window.run);
  SetDialogOwner(outerOwner);
  g_window = outer;
  // The widget is destroyed only after g_window is restored, so the accessors never hand out a
  // destroyed window.
  gtk_widget_destroy(window.dialog.window);
  return result;
}

GtkWidget* ReportWindowWidget() { return g_window ? g_window->dialog.window : nullptr; }
GtkDialogControls* ReportWindowControls() { return g_window ? &g_window->controls : nullptr; }
