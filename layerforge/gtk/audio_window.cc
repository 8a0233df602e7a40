// The audio processing dialog's window: widget events to its dialog logic.
// User-interface thread only; one such dialog at a time.
#include "layerforge/gtk/audio_window.h"

#include <iterator>

#include "common/gtk/gtk_controls.h"
#include "common/gtk/gtk_dialog.h"
#include "common/gtk/gtk_hooks.h"
#include "common/gtk/layout_items.h"
#include "layerforge/audio_dialog.h"
#include "layerforge/dialog_layout.h"

namespace {

struct AudioWindow {
  GtkDialogWindow dialog;
  GtkDialogControls controls;
  ModalRun run;
};
AudioWindow* g_window = nullptr;

void OnCommand(void* user, int id) {
  AudioWindow* w = static_cast<AudioWindow*>(user);
  if (w->run.ended) return;
  if (AudioDialogCommand(&w->controls, id)) EndModal(&w->run, id);
}

}  // namespace

void RunAudioWindow(GtkWindow* owner) {
  const DialogLayout& layout = AudioDialogLayout();
  GtkLayoutItem items[64];
  size_t count = MakeLayoutItems(layout, items, std::size(items));
  AudioWindow window;
  window.dialog = BuildDialog(layout.caption, layout.width, layout.height, owner, items, count,
                              &window.controls, GtkDialogEvents{OnCommand, nullptr, &window});
  AudioDialogInit(&window.controls);

  GtkWindow* outerOwner = DialogOwner();
  g_window = &window;
  SetDialogOwner(GTK_WINDOW(window.dialog.window));
  RunModal(window.dialog.window, &window.run);
  SetDialogOwner(outerOwner);
  g_window = nullptr;
  gtk_widget_destroy(window.dialog.window);
}

GtkWidget* AudioWindowWidget() { return g_window ? g_window->dialog.window : nullptr; }
GtkDialogControls* AudioWindowControls() { return g_window ? &g_window->controls : nullptr; }
