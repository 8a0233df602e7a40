// Start-up, title and start/end lines of the converter program.
#include "layerforge/converter_app.h"

#include <cstdio>
#include <thread>

#include "common/log_list.h"
#include "layerforge/settings.h"
#include "layerforge/settings_text.h"
#include "layerforge/watcher.h"
#include "mpegdec/mpeg_decoder.h"
#include "platform/home.h"

namespace {
constexpr char kProductTitle[] = "Layerforge Converter";
constexpr char kVersion[] = "v1.00";
bool g_savedSettingsFound = false;
}  // namespace

// The title is formatted once, on the first call, by the static initialiser; every later call
// returns the same buffer.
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
  // LoadSettings answering 0 means a settings file was read; this function itself always returns
  // 0.
  g_savedSettingsFound = LoadSettings() == 0;
  return 0;
}

bool SavedSettingsFound() { return g_savedSettingsFound; }

// The log lines come in a fixed order: start, the no-settings line only on a first start, then the
// settings in force.
void MainWindowStarted(LogSink* log, StatusLine* status) {
  LogInit(log);
  SetStatusLine(status);
  LogLine("%s started", ProgramTitle());
  if (!g_savedSettingsFound) {
    LogLine("No saved settings in %s%c%s: the defaults are in force", HomeFolder(),
            PathSeparator(), kSettingsFileName);
  }
  ConverterSettings settings;
  GetSettings(&settings);
  // Room for three setting texts plus the fixed wording DescribeSettings adds.
  char text[kSettingTextSize * 3 + 300];
  DescribeSettings(settings, text, sizeof text);
  LogLine("%s", text);
}

// The thread is detached, so nothing waits for the watcher when the program ends.
void StartWatcherThread() { std::thread(WatcherThread).detach(); }

void MainWindowClosing() { LogLine("%s terminated", ProgramTitle()); }
