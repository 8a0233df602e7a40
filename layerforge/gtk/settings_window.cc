// The settings dialog's window: widget events to the settings dialog logic.
// User-interface thread only; one settings dialog at a time.
#include "layerforge/gtk/settings_window.h"

#include "common/gtk/gtk_choosers.h"
#include "layerforge/dialog_layout.h"
#include "layerforge/gtk/option_window.h"
#include "layerforge/settings_dialog.h"

namespace {

OptionWindow* g_window = nullptr;

bool ChooseFolderFor(void* owner, const char* caption, char* path, size_t capacity) {
  return ChooseFolder(static_cast<GtkWindow*>(owner), caption, path, capacity);
}

bool OnCommand(OptionWindow* w, int id) {
  return SettingsDialogCommand(&w->controls, id, ChooseFolderFor, w->dialog.window);
}

}  // namespace

void RunSettingsWindow(GtkWindow* owner) {
  OptionWindow window;
  window.command = OnCommand;
  RunOptionWindow(SettingsDialogLayout(), owner, SettingsDialogInit, &window, &g_window);
}

GtkWidget* SettingsWindowWidget() { return g_window ? g_window->dialog.window : nullptr; }
GtkDialogControls* SettingsWindowControls() { return g_window ? &g_window->controls : nullptr; }
