// The exports' rows and cells behind one small interface, so that one piece
// of code writes a play, a title or an airing whether the file is a CSV
// (csv_writer.h) or a printable HTML page (html_writer.h). Also the cells the
// exports make themselves: ISO dates, times of day with milliseconds.
// A writer belongs to one thread.
#pragma once

#include <cstdint>
#include <string_view>

class TableWriter {
 public:
  virtual ~TableWriter() = default;
  // One cell of a log or catalogue text (converted, escaped or neutralised
  // as the writer's format says).
  virtual void Text(std::string_view text) = 0;
  // One cell of ASCII text the export makes itself: dates, times, numbers.
  virtual void Plain(std::string_view text) = 0;
  // Seconds with three decimals (the writer chooses the decimal mark).
  virtual void Seconds(uint64_t milliseconds) = 0;
  virtual void EndRow() = 0;
};

// YYYY-MM-DD of a day number into text[16]; empty for one that names no day.
std::string_view IsoDateText(uint32_t dayNumber, char (&text)[16]);
// HH:MM:SS.mmm of milliseconds into text[32] (hours may pass 99).
std::string_view ClockText(uint64_t milliseconds, char (&text)[32]);
// The bytes of ClockText put at out, which has room for kClockRoom of them;
// the end of them.
constexpr size_t kClockRoom = 32;
char* PutClock(char* out, uint64_t milliseconds);
// Seconds with three decimals after mark ("12.345") put at out, which has
// room for kClockRoom bytes; the end of them.
char* PutSeconds(char* out, uint64_t milliseconds, char mark);
