// Start-up, title and start/end lines of the converter program.
#include "layerforge/converter_app.h"

#include <cstdio>
#include <thread>

#include "common/log_list.h"
#include "layerforge/settings.h"
#include "layerforge/watcher.h"
#include "mpegdec/mpeg_decoder.h"

namespace {
constexpr char kProductTitle[] = "Layerforge Converter";
constexpr char kVersion[] = "v1.00";
}  // namespace

const char* ProgramTitle() {
  // __DATE__ is "Mmm dd yyyy" with the day right-aligned in two characters.
  static char title[64];
  static const bool made = [] {
    std::snprintf(title, sizeof title, "%s %s %s", kProductTitle, kVersion, __DATE__);
    return true;
  }();
  (void)made;
  return title;
}

int ConverterStartup() {
  MpegDecoderInit();
  LoadSettings();
  return 0;
}

void MainWindowStarted(LogSink* log, StatusLine* status) {
  LogInit(log);
  SetStatusLine(status);
  LogLine("%s started", ProgramTitle());
}

void StartWatcherThread() { std::thread(WatcherThread).detach(); }

void MainWindowClosing() { LogLine("%s terminated", ProgramTitle()); }
