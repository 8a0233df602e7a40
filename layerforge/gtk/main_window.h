// The converter's main window (dialog 101 with menu 103) as a GTK window: the
// status line and the log list, the Options menu with Settings and About.
//
// Threads: the window and its widgets belong to the user-interface thread.
// The watcher thread reaches them only through the log view and the status
// line, which hand their texts to the GTK main loop (g_idle_add).
#pragma once

#include <gtk/gtk.h>

class GtkDialogControls;
class GtkLogView;

// Shows the main window, logs the start line, starts the watcher and runs
// until the window is closed (the end line logged). Call after
// ConverterStartup. The watcher thread keeps running: the caller ends the
// process.
void RunConverterMainWindow();

// While the window runs (self-tests): the window, its controls, its log list,
// and the menu item of a menu command (nullptr for an unknown command).
GtkWidget* MainWindowWidget();
GtkDialogControls* MainWindowControls();
GtkLogView* MainWindowLog();
GtkWidget* MainMenuItem(int command);
