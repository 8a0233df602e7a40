// The cells the exports make themselves. See table_writer.h.
#include "airtally/exports/table_writer.h"

#include "common/text_util.h"
#include "common/time_text.h"

namespace {

// The two digits of value (below 100).
char* PutTwo(char* out, uint32_t value) {
  out[0] = static_cast<char>('0' + value / 10u);
  out[1] = static_cast<char>('0' + value % 10u);
  return out + 2;
}

}  // namespace

std::string_view IsoDateText(uint32_t dayNumber, char (&text)[16]) {
  int d = 0, m = 0, y = 0;
  if (SplitDayNumber(static_cast<int>(dayNumber), &d, &m, &y) == 0) return {};
  uint32_t year = static_cast<uint32_t>(y);
  char* p = year < 10000u ? PutTwo(PutTwo(text, year / 100u), year % 100u)
                          : PutDigits(text, year, 4);
  *p++ = '-';
  p = PutTwo(p, static_cast<uint32_t>(m));
  *p++ = '-';
  p = PutTwo(p, static_cast<uint32_t>(d));
  return std::string_view(text, static_cast<size_t>(p - text));
}

std::string_view ClockText(uint64_t ms, char (&text)[32]) {
  uint64_t s = ms / 1000u;
  uint64_t hours = s / 3600u;
  char* p = hours < 100u ? PutTwo(text, static_cast<uint32_t>(hours)) : PutDigits(text, hours, 2);
  *p++ = ':';
  p = PutTwo(p, static_cast<uint32_t>(s / 60u % 60u));
  *p++ = ':';
  p = PutTwo(p, static_cast<uint32_t>(s % 60u));
  *p++ = '.';
  uint32_t milli = static_cast<uint32_t>(ms % 1000u);
  *p++ = static_cast<char>('0' + milli / 100u);
  p = PutTwo(p, milli % 100u);
  return std::string_view(text, static_cast<size_t>(p - text));
}
