// Dialogs built from the dialog tables: the front ends turn their table rows
// into GtkLayoutItem rows, and BuildDialog places one widget per row on a
// fixed layout, at the row's position in dialog units turned into pixels with
// the window's own font, as Windows does. It gives the window a dialog's
// keyboard: Tab follows the rows' order, the first tab stop has the focus, a
// label's '&' letter moves to the control after it, Enter presses the default
// button, Escape and the close box give command 2. It runs the window modally.
//
// User-interface thread only.
#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <vector>

class GtkDialogControls;

// A font's dialog base units in pixels, as Windows computes them: x is the
// average width of the 52 letters A to Z and a to z, y the height of a line of
// the font. A dialog unit is x / 4 pixels across and y / 8 pixels down.
// Windows rounds x to whole pixels, which can take 6 % off every width; here
// it keeps its fraction, and only the positions and sizes are rounded.
struct DialogBaseUnits {
  double x = 6;
  int y = 13;
};
// The base units of the font widget draws its text with.
DialogBaseUnits MeasureDialogBaseUnits(GtkWidget* widget);
int DialogUnitsToPixelsX(const DialogBaseUnits& base, int units);
int DialogUnitsToPixelsY(const DialogBaseUnits& base, int units);

// The font of the dialogs built from now on, as a CSS font ("10pt \"Liberation
// Sans\""), or nullptr for the desktop's font (the default). For the self-tests,
// which check the layouts with several fonts.
void SetDialogFont(const char* cssFont);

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
  DialogBaseUnits base;          // of the window's font
  std::vector<GtkWidget*> rows;  // the widget placed for each layout row
};

// True for the rows Tab stops at: edits, buttons, check boxes, radio buttons
// and lists (of a radio group, GTK stops at the checked button only).
bool IsTabStop(GtkItemKind kind);

// Makes the window (title, size in dialog units, owner or nullptr), places the
// items and registers every widget with an id in controls. The events stay
// with the window. The window is not shown yet; the first tab stop has its
// focus.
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

// Sets the compact style (small paddings) once, so that widgets fit the
// dialog-unit positions.
void InstallDialogStyle();

// True once the window has been drawn at least once (self-tests wait for it).
bool WindowDrawn(GtkWidget* window);
// How many times the window has been drawn.
int WindowDrawCount(GtkWidget* window);
