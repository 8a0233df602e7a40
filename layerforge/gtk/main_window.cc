// The converter's main window. User-interface thread, except where
// gtk_log_view.h says otherwise for the log list and the status line.
#include "layerforge/gtk/main_window.h"

#include <iterator>
#include <map>

#include "common/gtk/gtk_controls.h"
#include "common/gtk/gtk_dialog.h"
#include "common/gtk/gtk_hooks.h"
#include "common/gtk/gtk_log_view.h"
#include "layerforge/converter_app.h"
#include "layerforge/dialog_layout.h"
#include "common/gtk/layout_items.h"
#include "layerforge/gtk/audio_window.h"
#include "layerforge/gtk/settings_window.h"
#include "layerforge/watcher.h"
#include "platform/ui_hooks.h"

namespace {

// Set as the first column's minimum width below, so the column is at least this wide and the list
// scrolls sideways to show long log lines.
constexpr int kListExtentPixels = 1000;  // the log list scrolls sideways this far

// The status line: any thread sets it, the main loop shows it.
class GtkStatus : public StatusLine {
 public:
  void Bind(GtkLabel* label) { label_.Bind(label); }
  // The text goes to the posted label, which the class comment lets any thread call; the main loop
  // then shows it.
  void SetStatus(const char* text) override { label_.Set(text); }

 private:
  GtkPostedLabel label_;
};

// Both live as long as the process: the watcher may post to them at any time.
GtkLogView g_logView;
GtkStatus g_status;

// Lives on the stack of RunConverterMainWindow; OnCommand and the menu handlers get it as their
// user pointer, and g_window points at it only while RunModal runs.
struct MainWindow {
  GtkDialogWindow dialog;
  GtkDialogControls controls;
  ModalRun run;
  // Command id to its menu item, filled by BuildMenuBar; if two items share a command, the later
  // one is kept.
  std::map<int, GtkWidget*> menuItems;
};
MainWindow* g_window = nullptr;

void OnCommand(void* user, int id) {
  MainWindow* w = static_cast<MainWindow*>(user);
  // Once the run has ended, any command that still arrives, from a menu item or the close, is
  // ignored.
  if (w->run.ended) return;
  switch (id) {
    case kCmdSettings:
      RunSettingsWindow(GTK_WINDOW(w->dialog.window));
      break;
    case kCmdAudio:
      RunAudioWindow(GTK_WINDOW(w->dialog.window));
      break;
    case kCmdAbout:
      ShowMessageBox(kAboutText, kAboutCaption, kMbOk | kMbIconInformation);
      break;
    // Closing the window reports the closing first, then EndModal lets RunModal return with result
    // 0.
    case kIdCancel:
      MainWindowClosing();
      EndModal(&w->run, 0);
      break;
    default:
      break;
  }
}

// Callback data for one menu item: each item gets its own heap copy, freed by FreeMenuCommand.
struct MenuCommand {
  MainWindow* window;
  int command;
};

void OnMenuItem(GtkMenuItem*, gpointer data) {
  MenuCommand* m = static_cast<MenuCommand*>(data);
  OnCommand(m->window, m->command);
}

// Destroy notify of the activate handler: it frees the item's MenuCommand when the connection
// goes, as when the menu items are destroyed with the window.
void FreeMenuCommand(gpointer data, GClosure*) { delete static_cast<MenuCommand*>(data); }

// Builds a bar with one popup menu from MainMenuLayout; each label passes through MnemonicText
// into one 128-byte buffer that is reused for every item.
GtkWidget* BuildMenuBar(MainWindow* w) {
  const MenuLayout& menu = MainMenuLayout();
  char text[128];
  GtkWidget* bar = gtk_menu_bar_new();
  MnemonicText(menu.popupText, text, sizeof text);
  GtkWidget* popupItem = gtk_menu_item_new_with_mnemonic(text);
  GtkWidget* popup = gtk_menu_new();
  for (size_t i = 0; i < menu.itemCount; ++i) {
    MnemonicText(menu.items[i].text, text, sizeof text);
    GtkWidget* item = gtk_menu_item_new_with_mnemonic(text);
    g_signal_connect_data(item, "activate", G_CALLBACK(OnMenuItem),
                          new MenuCommand{w, menu.items[i].command}, FreeMenuCommand,
                          GConnectFlags(0));
    gtk_menu_shell_append(GTK_MENU_SHELL(popup), item);
    w->menuItems[menu.items[i].command] = item;
  }
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(popupItem), popup);
  gtk_menu_shell_append(GTK_MENU_SHELL(bar), popupItem);
  return bar;
}

}  // namespace

void RunConverterMainWindow() {
  const DialogLayout& layout = MainDialogLayout();
  // Room for eight layout items; MakeLayoutItems is given this capacity and returns how many it
  // filled.
  GtkLayoutItem items[8];
  size_t count = MakeLayoutItems(layout, items, std::size(items));
  MainWindow window;
  window.dialog = BuildDialog(ProgramTitle(), layout.width, layout.height, nullptr, items, count,
                              &window.controls, GtkDialogEvents{OnCommand, nullptr, &window});
  gtk_box_pack_start(GTK_BOX(window.dialog.content), BuildMenuBar(&window), FALSE, FALSE, 0);

  GtkTreeView* list = GTK_TREE_VIEW(window.controls.Widget(kIdLogList));
  gtk_tree_view_column_set_min_width(gtk_tree_view_get_column(list, 0), kListExtentPixels);
  // The log list and status label are bound before MainWindowStarted and StartWatcherThread, so
  // the start line and the watcher's first posts have widgets to land in.
  g_logView.Bind(list);
  g_status.Bind(GTK_LABEL(window.controls.Widget(kIdStatus)));

  // g_window is set only around RunModal, so the self-test accessors below return nullptr before
  // and after the run.
  g_window = &window;
  // Makes the main window the current dialog owner while it runs; it is reset to nullptr once the
  // run is over.
  SetDialogOwner(GTK_WINDOW(window.dialog.window));
  MainWindowStarted(&g_logView, &g_status);
  StartWatcherThread();
  // Blocks here until OnCommand calls EndModal for the close.
  RunModal(window.dialog.window, &window.run);
  SetDialogOwner(nullptr);
  g_window = nullptr;
  // The watcher may still post lines and texts; they are dropped from now on.
  g_logView.Bind(nullptr);
  g_status.Bind(nullptr);
  // Destroying the window also destroys its menu items, which frees each MenuCommand through
  // FreeMenuCommand.
  gtk_widget_destroy(window.dialog.window);
}

GtkWidget* MainWindowWidget() { return g_window ? g_window->dialog.window : nullptr; }
GtkDialogControls* MainWindowControls() { return g_window ? &g_window->controls : nullptr; }
// Returns the log view only while the window runs, though g_logView itself lives as long as the
// process.
GtkLogView* MainWindowLog() { return g_window ? &g_logView : nullptr; }
// nullptr when no window runs or when no menu item has this command.
GtkWidget* MainMenuItem(int command) {
  if (g_window == nullptr) return nullptr;
  auto it = g_window->menuItems.find(command);
  return it == g_window->menuItems.end() ? nullptr : it->second;
}
