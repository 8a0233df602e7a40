// The Exports dialog over the Win32 dialog manager, opened from the Airtally
// window's system menu. User-interface thread.
#pragma once

#include <windows.h>

// The system menu's command that opens it (a multiple of 16, below 0xF000).
constexpr UINT kSysCommandExports = 0x0110;

// Adds "Exports..." to the system menu of window.
void AddExportsToSystemMenu(HWND window);
// Shows the dialog modally over owner; "Save" keeps the choices in
// g_exportSettings and Orvo.cnf. Returns 1 after "Save", 0 otherwise.
int RunExportsDialog(HINSTANCE instance, HWND owner);
// After "Create": shows what the exports did, when any was asked for.
void ShowExportRunMessage(HWND owner);
