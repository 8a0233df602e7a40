// Layerforge's Windows entry: decoder and settings first, then the main
// dialog until it is closed. The command line is ignored; the exit code is 0.
// The watcher thread, started by the main dialog, ends with the process.
#include <windows.h>

#include "common/log_list.h"
#include "common/win32/win32_hooks.h"
#include "layerforge/converter_app.h"
#include "layerforge/win32/main_dialog_win32.h"
#include "platform/ui_hooks.h"
#include "platform/library.h"

namespace {
void LogNotice(const char* text) { LogLine("%s", text); }
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  RestrictLibrarySearch();
  InstallWin32Hooks();
  SetNoticeHook(LogNotice);
  ConverterStartup();
  return RunMainDialog(instance);
}
