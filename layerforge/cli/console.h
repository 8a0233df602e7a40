// layerforge-cli's console: log lines on standard output, the status line on
// standard error, rewritten in place when standard error is a terminal (and
// not shown otherwise, so that redirected output holds only the log). A log
// line first wipes the status line and then redraws it, so the two never mix.
//
// Both sinks may be called from any thread; they share one mutex.
#pragma once

#include "common/log_list.h"
#include "layerforge/watcher.h"

class ConsoleLog : public LogSink {
 public:
  // Lines are printed in the order they come; atTop is ignored.
  void AddLine(const char* line, bool atTop) override;
};

class ConsoleStatus : public StatusLine {
 public:
  void SetStatus(const char* text) override;
  // Wipes the status line from the terminal (at exit).
  void Clear();
};

// True when standard error is a terminal (console_posix.cc).
bool StandardErrorIsTerminal();
