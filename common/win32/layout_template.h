// Turns a dialog table of either program (common/dialog_schema.h) into an
// in-memory Win32 dialog template and shows it. User-interface thread.
#pragma once

#include <windows.h>

struct DialogLayout;

// Shows layout modally, owned by owner (nullptr for none), with procedure
// and param as DialogBoxIndirectParamA takes them. Returns the dialog's
// result.
INT_PTR RunLayoutDialog(HINSTANCE instance, const DialogLayout& layout, HWND owner,
                        DLGPROC procedure, LPARAM param);
