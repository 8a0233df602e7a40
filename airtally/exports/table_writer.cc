// The cells the exports make themselves. See table_writer.h.
#include "airtally/exports/table_writer.h"

#include "common/text_util.h"
#include "common/time_text.h"

std::string_view IsoDateText(uint32_t dayNumber, char (&text)[16]) {
  int d = 0, m = 0, y = 0;
  if (SplitDayNumber(static_cast<int>(dayNumber), &d, &m, &y) == 0) return {};
  char* p = PutDigits(text, static_cast<uint32_t>(y), 4);
  *p++ = '-';
  p = PutDigits(p, static_cast<uint32_t>(m), 2);
  *p++ = '-';
  p = PutDigits(p, static_cast<uint32_t>(d), 2);
  return std::string_view(text, static_cast<size_t>(p - text));
}

std::string_view ClockText(uint64_t ms, char (&text)[32]) {
  uint64_t s = ms / 1000u;
  char* p = PutDigits(text, s / 3600u, 2);
  *p++ = ':';
  p = PutDigits(p, s / 60u % 60u, 2);
  *p++ = ':';
  p = PutDigits(p, s % 60u, 2);
  *p++ = '.';
  p = PutDigits(p, ms % 1000u, 3);
  return std::string_view(text, static_cast<size_t>(p - text));
}

void WriteDate(TableWriter* out, uint32_t dayNumber) {
  char text[16];
  out->Plain(IsoDateText(dayNumber, text));
}

void WriteTimes(TableWriter* out, uint32_t start, bool ended, uint32_t duration) {
  char text[32];
  out->Plain(ClockText(start, text));
  if (ended) {
    out->Plain(ClockText(duration, text));
    out->Seconds(duration);
  } else {
    out->Plain("");
    out->Plain("");
  }
}
