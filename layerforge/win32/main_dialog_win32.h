// The converter's main window (dialog 101 with menu 103), its settings dialog
// (102) and its audio processing dialog (104) on Win32. The main dialog binds
// its list box as the log list, its static as the status line, starts the
// watcher and serves the Options menu. User-interface thread.
#pragma once

#include <windows.h>

// Runs the main dialog modally without an owner until it is closed. Returns 0.
int RunMainDialog(HINSTANCE instance);

// Runs the settings dialog modally, owned by owner.
void RunSettingsDialog(HINSTANCE instance, HWND owner);
// Runs the audio processing dialog modally, owned by owner.
void RunAudioDialog(HINSTANCE instance, HWND owner);
