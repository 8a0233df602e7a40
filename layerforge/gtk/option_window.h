// A window of the Options menu (settings, audio processing) built from its
// dialog table and run modally, its commands handed to the dialog's logic.
// User-interface thread only.
#pragma once

#include <gtk/gtk.h>

#include "common/gtk/gtk_controls.h"
#include "common/gtk/gtk_dialog.h"
#include "common/gtk/gtk_hooks.h"

struct DialogLayout;

struct OptionWindow {
  GtkDialogWindow dialog;
  GtkDialogControls controls;
  ModalRun run;
  // Handles a command; true when the window is to end.
  bool (*command)(OptionWindow* window, int id) = nullptr;
};

// Builds window from layout, owned by owner, lets init fill its controls and
// runs it until its command handler ends it. *current points at window while
// it runs (for the self-tests), else is nullptr.
void RunOptionWindow(const DialogLayout& layout, GtkWindow* owner,
                     void (*init)(DialogControls* controls), OptionWindow* window,
                     OptionWindow** current);
