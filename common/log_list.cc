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
}  // namespace

void LogInit(LogSink* sink) {
  int32_t reverseDates = 0;
  int32_t reverseItems = 0;
  ConfigLoad();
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
  sink->AddLine(line, g_reverseLogItems.load() != 0);
}

int ReverseLogItems() { return g_reverseLogItems.load(); }
