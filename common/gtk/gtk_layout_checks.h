// Checks the self-tests make on dialogs built from the tables: that every
// text fits its control with a given font, that Tab visits the controls in
// the tables' order, and keys typed in a burst through the X server, as a
// fast typist or a scanner sends them.
//
// User-interface thread only.
#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <string>

#include "common/gtk/gtk_dialog.h"

class GtkDialogControls;

// The first row of a drawn dialog whose text does not fit, as a sentence, or
// "" when all fit: the natural size of every label, check box, radio button,
// button and group box caption against its rectangle, and the text of every
// edit that holds one against the edit's text area.
std::string DialogMisfits(const GtkDialogWindow& d, const GtkLayoutItem* items, size_t count);

struct DialogFont {
  const char* family;  // nullptr: the desktop's font
  int points;
};

// The fonts the self-tests check the layouts with: the desktop's, the
// default of a fresh Debian machine (DejaVu Sans) and one of Arial's widths
// (Liberation Sans), small and large.
extern const DialogFont kFitCheckFonts[];
extern const size_t kFitCheckFontCount;

// Builds the dialog once with each of the fonts (a family that is not
// installed is skipped, with a line in *notes), lets prepare fill it, shows
// it and checks it with DialogMisfits. Returns the first misfit with its
// font, or "".
std::string DialogMisfitsWithFonts(const DialogFont* fonts, size_t fontCount, const char* title,
                                   int widthUnits, int heightUnits, const GtkLayoutItem* items,
                                   size_t count, void (*prepare)(GtkDialogControls*),
                                   std::string* notes);

// Presses Tab ids-count times from the present focus, as the Tab key does
// (wrapping at the end): the focus must be on ids[0] first and then on each
// following id in turn, and back on ids[0] at the end. Returns "" or what
// went wrong.
std::string TabOrderMismatch(GtkWidget* window, GtkDialogControls* controls, const int* ids,
                             size_t count);

// Sends text as key presses and releases through the X server (XTest) to the
// window's focus widget, all at once with no main-loop turn between them.
// Returns false, with the reason in *why, when the display cannot.
bool SendKeyBurst(GtkWidget* window, const char* text, std::string* why);
