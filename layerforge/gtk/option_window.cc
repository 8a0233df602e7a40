// The Options menu's windows: built from a table, run modally, closed.
#include "layerforge/gtk/option_window.h"

#include <iterator>

#include "common/gtk/layout_items.h"

namespace {

// Shared handler for every option window: commands after the end are ignored, and when the
// window's own handler returns true the run ends with the command id as its result.
void OnCommand(void* user, int id) {
  OptionWindow* w = static_cast<OptionWindow*>(user);
  if (w->run.ended) return;
  if (w->command(w, id)) EndModal(&w->run, id);
}

}  // namespace

void RunOptionWindow(const DialogLayout& layout, GtkWindow* owner,
                     void (*init)(DialogControls* controls), OptionWindow* window,
                     OptionWindow** current) {
  GtkLayoutItem items[64];
  size_t count = MakeLayoutItems(layout, items, std::size(items));
  window->dialog = BuildDialog(layout.caption, layout.width, layout.height, owner, items, count,
                               &window->controls, GtkDialogEvents{OnCommand, nullptr, window});
  init(&window->controls);

  // The previous owner is saved and restored, so a window opened from another dialog hands
  // ownership back to that dialog rather than clearing it.
  GtkWindow* outerOwner = DialogOwner();
  *current = window;
  SetDialogOwner(GTK_WINDOW(window->dialog.window));
  RunModal(window->dialog.window, &window->run);
  SetDialogOwner(outerOwner);
  *current = nullptr;
  gtk_widget_destroy(window->dialog.window);
}
