// Day-file names, the time-stamped line format, and the crash log.
//
// A line is "%d:%02d:%02d.%03d   " (hour without leading zero, three blanks)
// followed by the message. Day files are named "%02d%02d%04d.log" (day, month,
// four-digit year).
#pragma once

#include <cstdarg>
#include <cstddef>

#include "platform/clock.h"

constexpr size_t kLogLineSize = 2000;

// "DDMMYYYY.log" into buffer.
char* FormatDayFileName(char* buffer, size_t capacity, int day, int month, int year);
// True for a name of the day files' shape: eight digits, then ".log" (any
// letter case, as Windows names the same file either way). The digits are not
// checked to make a date: such a name is still no name for an output.
bool IsDayFileName(const char* name);
// The day file's path: folder, separator, name. Cut to capacity, never overrun.
char* DayFilePath(char* buffer, size_t capacity, const char* folder, int day, int month, int year);
// The time stamp with its three blanks.
char* FormatLogTimeStamp(char* buffer, size_t capacity, const LocalTime& t);
// A whole line of the current local time: time stamp and the message formatted
// from format and args, cut to capacity.
char* FormatLogLine(char* buffer, size_t capacity, const char* format, va_list args);

// Appends one time-stamped line to the crash log ("Crash.log" in the home
// folder on Linux, "C:\Crash.log" on Windows). Silent on failure.
void CrashLogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Tests may send the crash log elsewhere; nullptr restores the default.
void SetCrashLogPath(const char* path);
