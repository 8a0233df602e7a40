// Turns the converter's dialog tables (dialog_layout.h) into in-memory Win32
// dialog templates and shows them. User-interface thread.
#pragma once

#include <windows.h>

struct DialogLayout;

// Shows layout modally, owned by owner (nullptr for none), with procedure
// and param as DialogBoxIndirectParamA takes them. Returns the dialog's
// result.
INT_PTR RunLayoutDialog(HINSTANCE instance, const DialogLayout& layout, HWND owner,
                        DLGPROC procedure, LPARAM param);
