// The log list: formats time-stamped lines and hands them to the front end's
// sink. LogInit on the user-interface thread; LogLine from any thread (the
// sink pointer and the option are atomics; the sink does its own hand-off).
#include "common/log_list.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/config_store.h"
#include "common/day_log.h"
#include "platform/clock.h"

namespace {
std::atomic<LogSink*> g_sink{nullptr};
std::atomic<int> g_reverseLogDates{0};
std::atomic<int> g_reverseLogItems{0};

// A line is one line: control characters (from file names, say) are shown
// escaped, "\n", "\r", "\t" or "\xHH", so a name cannot split a line or forge one.
void EscapeControls(const char* line, char* out, size_t capacity) {
  size_t n = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(line); *p != '\0'; ++p) {
    char escaped[5] = {static_cast<char>(*p), '\0'};
    if (*p == '\n') {
      std::snprintf(escaped, sizeof escaped, "\\n");
    } else if (*p == '\r') {
      std::snprintf(escaped, sizeof escaped, "\\r");
    } else if (*p == '\t') {
      std::snprintf(escaped, sizeof escaped, "\\t");
    } else if (*p < 0x20 || *p == 0x7F) {
      std::snprintf(escaped, sizeof escaped, "\\x%02X", *p);
    }
    size_t len = std::strlen(escaped);
    if (n + len >= capacity) break;
    std::memcpy(out + n, escaped, len);
    n += len;
  }
  out[n] = '\0';
}
}  // namespace

void LogInit(LogSink* sink) {
  int32_t reverseDates = 0;
  int32_t reverseItems = 0;
  (void)ConfigLoad();  // without a file the store is empty and both stay 0
  ConfigGet("ReverseLogDates", &reverseDates, CFG_INT);
  ConfigGet("ReverseLogItems", &reverseItems, CFG_INT);
  ConfigRelease();
  g_reverseLogDates.store(reverseDates);
  g_reverseLogItems.store(reverseItems);
  g_sink.store(sink);
}

void LogLine(const char* format, ...) {
  LogSink* sink = g_sink.load();
  if (sink == nullptr) return;
  char line[kLogLineSize];
  va_list args;
  va_start(args, format);
  FormatLogLine(line, sizeof line, format, args);
  va_end(args);
  char shown[kLogLineSize];
  EscapeControls(line, shown, sizeof shown);
  sink->AddLine(shown, g_reverseLogItems.load() != 0);
}

int ReverseLogItems() { return g_reverseLogItems.load(); }
