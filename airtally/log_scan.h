// Reading day files: splitting a day file's bytes into lines, recognising the
// event marker that ends a line, and reading the time stamp and the song or
// spot text of an event line.
//
// Everything here works over caller-owned memory and never reads outside it;
// the scanners of the songs and spots reports are built on it. Pure functions;
// any thread.
//
// A line is everything up to and including its newline, however long; a CR LF
// pair reads as one newline, as the files are read in text mode. A last line
// without a newline carries no event, and neither does a line holding a NUL
// byte (its text ends there, before the newline the markers need).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr uint32_t kMsPerDay = 86400000u;

// One complete line of a day file: its text without the newline that ended it
// (and without a CR right before that newline). Lines without a newline are
// not handed out.
using LogLineVisitor = void (*)(std::string_view line, void* context);
void ForEachLogLine(const uint8_t* data, size_t size, LogLineVisitor visit, void* context);

// The index of the first marker that the complete line ends with, or -1. Each
// marker ends with "\n", the newline that ended the line; the line's text
// (as handed out by ForEachLogLine) must end with the rest of the marker.
int FindLogMarker(std::string_view line, const char* const* markers, int markerCount);

// An event line cut where its marker begins.
struct LogEvent {
  uint32_t time;          // milliseconds since midnight, as the time stamp reads
  std::string_view name;  // the text from 13 characters after the first ':' to the cut
};

// Reads the time stamp and the text of line[0, cut). The hours are the number
// at the start of the line; minutes, seconds and milliseconds are read 1, 4
// and 7 characters after the first ':' (a number that is missing reads as 0).
// Returns false when the text before the cut holds no ':' (no event).
bool ReadLogEvent(std::string_view line, size_t cut, LogEvent* event);

// The day number of a day file from the last 12 characters of its path
// (DDMMYYYY.log); -1 when the path is shorter.
int DayOfLogPath(const char* path);

// Builds the path of the day file of a day number into path[capacity].
// Returns false when the day number is empty or invalid, or when the whole
// path does not fit (a cut path would name another file).
bool DayFileOfDay(char* path, size_t capacity, const char* logsdir, int dayNumber);

// Calls visit with the path of the day file of every day from fromDay to
// toDay, both included (none when fromDay is greater). Day numbers are 16-bit:
// the range is limited to 1-65535.
using DayFileVisitor = void (*)(const char* path, void* context);
void ForEachDayFile(const char* logsdir, int fromDay, int toDay, DayFileVisitor visit,
                    void* context);
