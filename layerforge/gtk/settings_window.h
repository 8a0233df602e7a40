// The converter's settings dialog (dialog 102) as a GTK window, built from
// SettingsDialogLayout and bound to the dialog logic of settings_dialog.h.
// User-interface thread only.
#pragma once

#include <gtk/gtk.h>

class GtkDialogControls;

// Runs the dialog modally, owned by owner, until OK or Cancel.
void RunSettingsWindow(GtkWindow* owner);

// The dialog while it runs, else nullptr (self-tests).
GtkWidget* SettingsWindowWidget();
GtkDialogControls* SettingsWindowControls();
