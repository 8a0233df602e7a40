// The Exports dialog as a GTK window, built from ExportsDialogLayout() and
// bound to the logic of exports_dialog.h, and the menu button that opens it
// from the Airtally window's title bar. User-interface thread only.
#pragma once

#include <gtk/gtk.h>

class GtkDialogControls;

// Gives window a title bar with a menu button whose menu holds "Exports...".
// The button takes no keyboard focus, so the dialog's Tab order stays the
// table's.
void AddExportsMenuButton(GtkWidget* window, const char* title);
// Shows the dialog modally; "Save" keeps the choices in g_exportSettings and
// Orvo.cnf. Returns 1 after "Save", 0 otherwise.
int RunExportsWindow();
// After "Create": shows what the exports did, when any was asked for.
void ShowExportRunMessage();

// The menu button, and the dialog while RunExportsWindow runs (self-tests).
GtkWidget* ExportsMenuButton();
GtkWidget* ExportsWindowWidget();
GtkDialogControls* ExportsWindowControls();
