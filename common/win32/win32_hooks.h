// The message box and beep hooks of platform/ui_hooks.h for the Win32
// programs: a real message box owned by the active window, and the
// exclamation beep for the dialogs, the simple beep for the encoder's warning. Installed once at start-up by the program's entry; the
// hooks may then be called from any thread.
#pragma once

void InstallWin32Hooks();
