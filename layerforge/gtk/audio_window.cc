// The audio processing dialog's window: widget events to its dialog logic.
// User-interface thread only; one such dialog at a time.
#include "layerforge/gtk/audio_window.h"

#include "layerforge/audio_dialog.h"
#include "layerforge/dialog_layout.h"
#include "layerforge/gtk/option_window.h"

namespace {

OptionWindow* g_window = nullptr;

bool OnCommand(OptionWindow* w, int id) { return AudioDialogCommand(&w->controls, id); }

}  // namespace

void RunAudioWindow(GtkWindow* owner) {
  OptionWindow window;
  window.command = OnCommand;
  RunOptionWindow(AudioDialogLayout(), owner, AudioDialogInit, &window, &g_window);
}

GtkWidget* AudioWindowWidget() { return g_window ? g_window->dialog.window : nullptr; }
GtkDialogControls* AudioWindowControls() { return g_window ? &g_window->controls : nullptr; }
