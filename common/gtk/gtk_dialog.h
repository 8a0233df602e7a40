// Dialogs built from the dialog tables: the front ends turn their table rows
// into GtkLayoutItem rows, and BuildDialog places one widget per row on a
// fixed layout, at the row's position in dialog units scaled to pixels. It
// also gives the window a dialog's keys (Enter presses the default button,
// Escape and the close box give command 2) and runs it modally.
//
// User-interface thread only.
#pragma once

#include <gtk/gtk.h>

#include <cstddef>

class GtkDialogControls;

// Pixels per dialog unit, as the dialogs measure at 96 dpi with their font.
constexpr double kPixelsPerDialogUnit = 1.5;
int DialogUnitsToPixels(int units);

enum class GtkItemKind {
  kLabel,
  kEdit,
  kButton,
  kDefaultButton,
  kCheckBox,
  kRadioButton,  // a group runs from a row marked groupStart (or the first radio
                 // after another kind) to the next such row
  kGroupBox,
  kList,  // a one-column list of text lines in a scrolled window (GtkTreeView)
};

struct GtkLayoutItem {
  int id;  // below 0: a control nobody addresses
  GtkItemKind kind;
  const char* text;  // caption, with '&' before a mnemonic letter
  int x, y, w, h;    // dialog units
  bool groupStart;
};

// What the dialog's widgets report. command: a button was clicked, a check box
// toggled or a radio button checked by the user (not by the logic), or the
// window is to close (id 2). editChanged: the text of an edit changed.
struct GtkDialogEvents {
  void (*command)(void* user, int id);
  void (*editChanged)(void* user, int id);
  void* user;
};

struct GtkDialogWindow {
  GtkWidget* window = nullptr;
  GtkWidget* fixed = nullptr;
  GtkWidget* content = nullptr;  // vertical box: optional menu bar, then fixed
};

// Makes the window (title, size in dialog units, owner or nullptr), places the
// items and registers every widget with an id in controls. The events stay
// with the window. The window is not shown yet.
GtkDialogWindow BuildDialog(const char* title, int widthUnits, int heightUnits, GtkWindow* owner,
                            const GtkLayoutItem* items, size_t count, GtkDialogControls* controls,
                            const GtkDialogEvents& events);

// A modal run of a dialog window: RunModal shows the window and returns the
// result given to EndModal (called from an event handler).
struct ModalRun {
  GMainLoop* loop = nullptr;
  int result = 0;
  bool ended = false;
};
int RunModal(GtkWidget* window, ModalRun* run);
void EndModal(ModalRun* run, int result);

// Sets the compact style (small paddings and font) once, so that widgets fit
// the dialog-unit positions.
void InstallDialogStyle();

// True once the window has been drawn at least once (self-tests wait for it).
bool WindowDrawn(GtkWidget* window);
