// The settings dialog's window: widget events to the settings dialog logic.
// User-interface thread only; one settings dialog at a time.
#include "layerforge/gtk/settings_window.h"

#include <iterator>

#include "common/gtk/gtk_choosers.h"
#include "common/gtk/gtk_controls.h"
#include "common/gtk/gtk_dialog.h"
#include "common/gtk/gtk_hooks.h"
#include "layerforge/dialog_layout.h"
#include "common/gtk/layout_items.h"
#include "layerforge/settings_dialog.h"

namespace {

struct SettingsWindow {
  GtkDialogWindow dialog;
  GtkDialogControls controls;
  ModalRun run;
};
SettingsWindow* g_window = nullptr;

bool ChooseFolderFor(void* owner, const char* caption, char* path, size_t capacity) {
  return ChooseFolder(static_cast<GtkWindow*>(owner), caption, path, capacity);
}

void OnCommand(void* user, int id) {
  SettingsWindow* w = static_cast<SettingsWindow*>(user);
  if (w->run.ended) return;
  if (SettingsDialogCommand(&w->controls, id, ChooseFolderFor, w->dialog.window)) {
    EndModal(&w->run, id);
  }
}

}  // namespace

void RunSettingsWindow(GtkWindow* owner) {
  const DialogLayout& layout = SettingsDialogLayout();
  GtkLayoutItem items[64];
  size_t count = MakeLayoutItems(layout, items, std::size(items));
  SettingsWindow window;
  window.dialog = BuildDialog(layout.caption, layout.width, layout.height, owner, items, count,
                              &window.controls, GtkDialogEvents{OnCommand, nullptr, &window});
  SettingsDialogInit(&window.controls);

  GtkWindow* outerOwner = DialogOwner();
  g_window = &window;
  SetDialogOwner(GTK_WINDOW(window.dialog.window));
  RunModal(window.dialog.window, &window.run);
  SetDialogOwner(outerOwner);
  g_window = nullptr;
  gtk_widget_destroy(window.dialog.window);
}

GtkWidget* SettingsWindowWidget() { return g_window ? g_window->dialog.window : nullptr; }
GtkDialogControls* SettingsWindowControls() { return g_window ? &g_window->controls : nullptr; }
