// Day-file lines, markers and time stamps over memory. Pure functions.
#include "airtally/log_scan.h"

#include <cstring>

#include "common/day_log.h"
#include "common/path.h"
#include "common/text_util.h"
#include "common/time_text.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal number at text[from, end) as the C library's atoi reads it:
// leading white space, an optional sign, then digits. Nothing there reads as 0.
// Arithmetic is unsigned, so a number too long for 32 bits wraps instead of
// overflowing.
uint32_t ReadNumber(std::string_view text, size_t from) {
  size_t i = from;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  uint32_t value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  }
  return negative ? 0u - value : value;
}

}  // namespace

void ForEachLogLine(const uint8_t* data, size_t size, LogLineVisitor visit, void* context) {
  if (data == nullptr) return;
  const char* text = reinterpret_cast<const char*>(data);
  // Lines are searched for a NUL only when the data holds one.
  bool anyNul = std::memchr(text, '\0', size) != nullptr;
  size_t start = 0;
  while (start < size) {
    const void* found = std::memchr(text + start, '\n', size - start);
    if (found == nullptr) return;  // the last line has no newline: no event
    size_t newline = static_cast<size_t>(static_cast<const char*>(found) - text);
    std::string_view line(text + start, newline - start);
    start = newline + 1;
    // A NUL byte ends the line's text before its newline: nothing to read.
    if (anyNul && std::memchr(line.data(), '\0', line.size()) != nullptr) continue;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    visit(line, context);
  }
}

int FindLogMarker(std::string_view line, const char* const* markers, int markerCount) {
  for (int i = 0; i < markerCount; ++i) {
    std::string_view marker(markers[i]);
    if (!marker.empty() && marker.back() == '\n') marker.remove_suffix(1);
    if (line.size() >= marker.size() &&
        line.compare(line.size() - marker.size(), marker.size(), marker) == 0) {
      return i;
    }
  }
  return -1;
}

bool ReadLogEvent(std::string_view line, size_t cut, LogEvent* event) {
  if (cut > line.size()) cut = line.size();
  std::string_view text = line.substr(0, cut);
  size_t anchor = text.find(':');
  if (anchor == std::string_view::npos) return false;
  uint32_t hours = ReadNumber(text, 0);
  uint32_t minutes = ReadNumber(text, anchor + 1);
  uint32_t seconds = ReadNumber(text, anchor + 4);
  uint32_t millis = ReadNumber(text, anchor + 7);
  event->time = hours * 3600000u + minutes * 60000u + seconds * 1000u + millis;
  size_t nameStart = anchor + 13;
  event->name = nameStart < text.size() ? text.substr(nameStart) : std::string_view();
  return true;
}

int DayOfLogPath(const char* path) {
  size_t length = path != nullptr ? std::strlen(path) : 0;
  if (length < 12) return -1;
  const char* n = path + length - 12;
  char date[16];
  FormatText(date, sizeof date, "%.2s/%.2s/%.4s", n, n + 2, n + 4);
  return ParseDate(date);
}

bool DayFileOfDay(char* path, size_t capacity, const char* logsdir, int dayNumber) {
  int day = 0, month = 0, year = 0;
  if (SplitDayNumber(dayNumber, &day, &month, &year) == 0) return false;
  if (logsdir == nullptr) logsdir = "";
  if (std::strlen(logsdir) + 1 + 12 >= capacity) return false;
  DayFilePath(path, capacity, logsdir, day, month, year);
  return true;
}

void ForEachDayFile(const char* logsdir, int fromDay, int toDay, DayFileVisitor visit,
                    void* context) {
  int first = fromDay < 1 ? 1 : fromDay;
  int last = toDay > 65535 ? 65535 : toDay;
  for (int d = first; d <= last; ++d) {
    char path[kPathSize + 16];
    if (DayFileOfDay(path, sizeof path, logsdir, d)) visit(path, context);
  }
}
