// The GTK side of the platform's user-interface hooks: message boxes as
// GtkMessageDialog, the beep as the display's beep, the wait cursor, and the
// hand-off of work from other threads to the GTK main loop.
//
// InstallGtkHooks runs once on the thread that called gtk_init; that thread is
// the user-interface thread. The message box and beep hooks may be called
// from any thread: off the user-interface thread they are posted to it (a
// message box then does not wait for its answer and reports 1).
#pragma once

#include <gtk/gtk.h>

// Remembers the user-interface thread, installs the message box and beep
// hooks (platform/ui_hooks.h) and puts numbers back in the C form (a decimal
// point whatever the desktop's language), which gtk_init had changed.
void InstallGtkHooks();
bool OnUiThread();

// The window that owns message boxes and pickers: the dialog in front.
// Front ends set it when a dialog opens and restore it when it closes.
void SetDialogOwner(GtkWindow* owner);
GtkWindow* DialogOwner();

// Shows a modal message box: icon by the kMbIcon flags, an OK button.
// Returns 1. User-interface thread.
int ShowGtkMessageBox(const char* text, const char* caption, unsigned flags);

// The wait cursor over window while on is true, the normal one after.
void ShowWaitCursor(GtkWidget* window, bool on);

// The message box or picker running at the moment (the innermost one), or
// nullptr; the self-tests answer it.
GtkWidget* RunningModalDialog();
// Runs dialog with gtk_dialog_run, known to RunningModalDialog meanwhile.
int RunTrackedDialog(GtkDialog* dialog);

// Hands fn(data) to the user-interface thread's main loop (g_idle_add).
void PostToUiThread(void (*fn)(void* data), void* data);
