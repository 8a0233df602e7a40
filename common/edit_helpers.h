// The program folder, and the typing aids that insert separators while the
// user types a date (D/M/Y) or a time (H:MM:SS.f) into an edit control.
#pragma once

#include <cstddef>

class DialogControls;

// The home folder (platform/home.h): the executable's folder unless
// ORVO_HOME or an unwritable install folder says otherwise.
const char* ProgramFolder();

// Text forms: apply the insertions to text[capacity] (at most 29 characters are
// looked at); return true when the text changed.
bool FormatDateText(char* text, size_t capacity);
bool FormatTimeText(char* text, size_t capacity);
// Control forms: read the control, and only when the text changed write it back
// and move the caret to the end.
void FormatDateEdit(DialogControls* controls, int id);
void FormatTimeEdit(DialogControls* controls, int id);
