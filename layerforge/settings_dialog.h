// The settings dialog's logic (dialog 102), written against DialogControls so
// that the Win32 and GTK front ends and the tests share it.
//
// The table binder moves values between a settings table and the controls by
// the rows' kinds; the dialog on top of it relabels the bitrate buttons for
// Mono and, on OK, publishes the values and saves "Layerforge.cnf". All calls
// on the user-interface thread.
#pragma once

#include <cstddef>

#include "common/config_store.h"

class DialogControls;

// The front end's folder picker: shows the system's folder browser titled with
// caption, with path (capacity bytes) as the initial selection; on success
// stores the chosen folder in path and returns true. owner is the front end's
// own window value, passed through.
using FolderChooser = bool (*)(void* owner, const char* caption, char* path, size_t capacity);

// Table binder. A table ends with a row of flags 0.
// Fills every control from its value: edits with their text and a limit of 259
// characters, check boxes, and in a radio group the button of the stored
// index (all buttons cleared when the index names none).
void BinderFill(const ConfigEntry* table, DialogControls* controls);
// Reads every control back into its value: texts up to 259 characters, a check
// box as 0 or 1, a radio group as the checked button's offset from the main id
// (0 when none is checked).
void BinderRead(const ConfigEntry* table, DialogControls* controls);
// When command is the browse button of a folder row: opens the picker with the
// row's caption and the edit's text and writes a chosen folder into the edit.
// Returns true when command was such a button.
bool BinderBrowse(const ConfigEntry* table, DialogControls* controls, int command,
                  FolderChooser chooser, void* owner);
// A radio group's buttons are the ids from the main id to the second id except
// those bound by other rows of the table (the delete check box lies inside the
// channel group's range).
bool IsRadioButtonOfRow(const ConfigEntry* table, const ConfigEntry& row, int id);

// The dialog. Init fills the controls from the present settings and labels the
// bitrate buttons for the channel choice.
void SettingsDialogInit(DialogControls* controls);
// Handles one command. OK reads the controls into the settings (in effect for
// the watcher at once) and saves them; Cancel leaves them. Returns true when the
// dialog is to end.
bool SettingsDialogCommand(DialogControls* controls, int command, FolderChooser chooser,
                           void* owner);
// Labels the ten bitrate buttons with the mono or stereo bitrates, by the Mono
// button's state.
void LabelBitrateButtons(DialogControls* controls);
