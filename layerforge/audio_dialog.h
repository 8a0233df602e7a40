// The audio processing dialog's logic (dialog 104), written against
// DialogControls so that the Win32 and GTK front ends and the tests share it.
// Init shows the present AudioSettings; OK checks the two levels, publishes
// the values (in effect for the next conversion) and saves them into
// "Layerforge.cnf". All calls on the user-interface thread.
#pragma once

#include "layerforge/settings.h"

class DialogControls;

// A level as typed: optional blanks around, an optional sign, digits with at
// most one decimal point (a comma counts as one). False for anything else,
// including a number outside [low, high].
bool ParseLevel(const char* text, double low, double high, double* value);
// A level for an edit, to a tenth: "-23", "-18.5", "0".
void FormatLevel(double value, char* text, size_t capacity);

// A count of conversions at once as typed: blanks around digits, kMin to
// kMaxConversionsAtOnce. False for anything else.
bool ParseConversionsAtOnce(const char* text, int* value);

// What the controls say, or the id of the first edit whose value is not
// acceptable (0 when all are).
[[nodiscard]] int ReadAudioControls(DialogControls* controls, AudioSettings* out);

// Fills the controls from the present settings.
void AudioDialogInit(DialogControls* controls);
// Handles one command. OK with a level or count that is not a number or out
// of its range focuses that edit, selects its text, beeps and keeps the dialog open;
// otherwise OK stores and saves the settings. Cancel leaves them. Returns true
// when the dialog is to end.
bool AudioDialogCommand(DialogControls* controls, int command);
