// The Exports dialog's window: widget events to the dialog logic.
#include "airtally/gtk/exports_window.h"

#include <iterator>
#include <string>

#include "airtally/exports/exports_dialog.h"
#include "common/gtk/gtk_choosers.h"
#include "common/gtk/gtk_controls.h"
#include "common/gtk/gtk_dialog.h"
#include "common/gtk/gtk_hooks.h"
#include "common/gtk/layout_items.h"
#include "common/path.h"
#include "platform/ui_hooks.h"

namespace {

// One open Exports dialog: its window, its controls and the modal run that ends it.
struct ExportsWindow {
  GtkDialogWindow dialog;
  GtkDialogControls controls;
  ModalRun run;
};
// The innermost running Exports dialog. RunExportsWindow saves the previous one and restores it,
// so nested runs unwind in order.
ExportsWindow* g_window = nullptr;
GtkWidget* g_menuButton = nullptr;

// Folder rows get a folder chooser, the others a save picker for CSV files. The edit's text is the
// starting path, and the edit changes only when a choice is made.
void Browse(ExportsWindow* w, int row) {
  const ExportSettingRow& r = kExportSettingRows[row];
  int edit = ExportControlId(row);
  GtkWindow* owner = GTK_WINDOW(w->dialog.window);
  char path[kPathSize];
  w->controls.GetText(edit, path, sizeof path);
  if (r.kind == ExportSettingKind::kFolder) {
    if (ChooseFolder(owner, r.label, path, sizeof path)) w->controls.SetText(edit, path);
  } else if (ChooseSaveFile(owner, r.label, "CSV files (*.csv)", "*.csv", path, sizeof path) > 0) {
    w->controls.SetText(edit, path);
  }
}

// Any nonzero result shows its message as a warning. Zero or below ends the dialog with 1, so a
// positive result keeps the dialog open after the message.
void Save(ExportsWindow* w) {
  std::string message;
  int result = ExportsDialogSave(&w->controls, &message);
  if (result != 0) ShowMessageBox(message.c_str(), "Exports", kMbOk | kMbIconWarning);
  if (result <= 0) EndModal(&w->run, 1);
}

// Commands after the run has ended are ignored. Browse buttons map to a row; OK saves and Cancel
// ends the dialog with 0.
void OnCommand(void* user, int id) {
  ExportsWindow* w = static_cast<ExportsWindow*>(user);
  if (w->run.ended) return;
  int row = ExportBrowseRow(id);
  if (row >= 0) {
    Browse(w, row);
  } else if (id == kIdOk) {
    Save(w);
  } else if (id == kIdCancel) {
    EndModal(&w->run, 0);
  }
}

void OnEditChanged(void*, int) {}

void OnExportsActivated(GtkMenuItem*, gpointer) { RunExportsWindow(); }

}  // namespace

// Gives the window a header bar holding the title, a close button and a menu button whose one item
// runs the Exports dialog.
void AddExportsMenuButton(GtkWidget* window, const char* title) {
  GtkWidget* bar = gtk_header_bar_new();
  gtk_header_bar_set_title(GTK_HEADER_BAR(bar), title);
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), TRUE);
  GtkWidget* menu = gtk_menu_new();
  GtkWidget* item = gtk_menu_item_new_with_mnemonic("_Exports...");
  g_signal_connect(item, "activate", G_CALLBACK(OnExportsActivated), nullptr);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  gtk_widget_show_all(menu);
  g_menuButton = gtk_menu_button_new();
  gtk_menu_button_set_popup(GTK_MENU_BUTTON(g_menuButton), menu);
  // The self-test fails if this button can take the focus.
  gtk_widget_set_can_focus(g_menuButton, FALSE);
  gtk_widget_set_tooltip_text(g_menuButton, "Exports...");
  gtk_header_bar_pack_end(GTK_HEADER_BAR(bar), g_menuButton);
  gtk_widget_show_all(bar);
  gtk_window_set_titlebar(GTK_WINDOW(window), bar);
}

// Builds the dialog from its layout and fills it from g_exportSettings. While it runs it is the
// owner of dialogs opened from it; afterwards the previous owner and g_window come back and the
// window is destroyed. Returns the value passed to EndModal.
int RunExportsWindow() {
  const DialogLayout& layout = ExportsDialogLayout();
  GtkLayoutItem items[64];
  size_t count = MakeLayoutItems(layout, items, std::size(items));
  ExportsWindow window;
  GtkWindow* owner = DialogOwner();
  window.dialog = BuildDialog(layout.caption, layout.width, layout.height, owner, items, count,
                              &window.controls, GtkDialogEvents{OnCommand, OnEditChanged, &window});
  ExportsDialogFill(&window.controls, g_exportSettings);
  ExportsWindow* outer = g_window;
  g_window = &window;
  SetDialogOwner(GTK_WINDOW(window.dialog.window));
  int result = RunModal(window.dialog.window, &window.run);
  SetDialogOwner(owner);
  g_window = outer;
  gtk_widget_destroy(window.dialog.window);
  return result;
}

// Shows the message left by the last export run, if there is one: a warning when it failed, else
// information.
void ShowExportRunMessage() {
  bool failed = false;
  std::string message = TakeExportRunMessage(&failed);
  if (message.empty()) return;
  ShowMessageBox(message.c_str(), "Exports", kMbOk | (failed ? kMbIconWarning : kMbIconInformation));
}

GtkWidget* ExportsMenuButton() { return g_menuButton; }
GtkWidget* ExportsWindowWidget() { return g_window ? g_window->dialog.window : nullptr; }
GtkDialogControls* ExportsWindowControls() { return g_window ? &g_window->controls : nullptr; }
