// Drives the time, date and amount parsers over arbitrary text and checks
// that every value they accept prints back to the same value; the formatters
// also get raw values and small buffers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/path.h"
#include "common/time_text.h"

namespace {
void Check(bool ok) {
  if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  const char* s = text.c_str();  // stops at the first NUL, as a C text does
  char buffer[64];

  uint32_t duration = ParseDuration(s);
  if (duration != 0 && duration != kMsError) {
    for (int flags : {kShowMilliseconds, kShowMilliseconds | kShowMinutes,
                      kShowMilliseconds | kShowHours}) {
      Check(ParseDuration(FormatDuration(duration, buffer, sizeof buffer, flags)) == duration);
    }
  }
  int minutes = ParseTimeOfDay(s);
  if (minutes > 0) Check(ParseTimeOfDay(FormatTimeOfDay(minutes, buffer, sizeof buffer)) == minutes);
  int day = ParseDate(s);
  if (day > 0) Check(ParseDate(FormatDate(day, buffer, sizeof buffer)) == day);
  FormatThousands(ParseThousands(s), buffer, sizeof buffer);
  ParseHundredths(s);
  char path[kPathSize];
  JoinPath(path, sizeof path, s, "Songs.db");

  // Raw values into a buffer of the size the input asks for.
  if (size >= 5) {
    uint32_t raw = 0;
    std::memcpy(&raw, data, sizeof raw);
    size_t capacity = data[4] % sizeof buffer;
    int flags = data[4] & 7;
    FormatDuration(raw, buffer, capacity, flags);
    FormatTimeOfDay(static_cast<int>(raw), buffer, capacity);
    FormatDate(static_cast<int>(raw), buffer, capacity);
    FormatClock(static_cast<int32_t>(raw), buffer, capacity);
    FormatHundredths(static_cast<int32_t>(raw), buffer, capacity);
    int d = 0, m = 0, y = 0;
    if (SplitDayNumber(static_cast<int>(raw), &d, &m, &y) == 1) {
      Check(DayNumber(d, m, y) == static_cast<int>(raw));
    }
  }
  return 0;
}
