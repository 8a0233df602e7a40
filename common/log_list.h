// The log list: time-stamped lines of a program's run, shown newest first when
// "ReverseLogItems" in Orvo.cnf is non-zero. The front end hands over a sink
// (a GUI list, the console, a test's vector); lines are kept in logged order,
// never sorted.
//
// LogInit runs on the user-interface thread before any line; LogLine may run
// on any thread. A sink's AddLine must be safe to call from any thread (a GUI
// sink hands the line to its own thread).
#pragma once

class LogSink {
 public:
  virtual ~LogSink() = default;
  // Adds one finished line; atTop: insert as the first item, else append.
  // The item added becomes the selected one.
  virtual void AddLine(const char* line, bool atTop) = 0;
};

// Reads "ReverseLogDates" and "ReverseLogItems" from Orvo.cnf, remembers sink.
void LogInit(LogSink* sink);
// Formats and adds one line; dropped before LogInit.
void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
int ReverseLogItems();
