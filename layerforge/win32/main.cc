// Layerforge's Windows entry: decoder and settings first, then the main
// dialog until it is closed. The command line is ignored; the exit code is 0.
// The watcher thread, started by the main dialog, ends with the process.
#include <windows.h>

#include "common/win32/win32_hooks.h"
#include "layerforge/converter_app.h"
#include "layerforge/win32/main_dialog_win32.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  InstallWin32Hooks();
  ConverterStartup();
  return RunMainDialog(instance);
}
