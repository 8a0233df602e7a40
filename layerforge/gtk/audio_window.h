// The converter's audio processing dialog (dialog 104) as a GTK window, built
// from AudioDialogLayout and bound to the dialog logic of audio_dialog.h.
// User-interface thread only.
#pragma once

#include <gtk/gtk.h>

class GtkDialogControls;

// Runs the dialog modally, owned by owner, until OK (with acceptable levels)
// or Cancel.
void RunAudioWindow(GtkWindow* owner);

// The dialog while it runs, else nullptr (self-tests).
GtkWidget* AudioWindowWidget();
GtkDialogControls* AudioWindowControls();
