// The cells the exports make themselves. See table_writer.h.
#include "airtally/exports/table_writer.h"

#include <cstring>

#include "common/text_util.h"
#include "common/time_text.h"

namespace {

// "00" to "99", two bytes each.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The two digits of value (below 100), copied as one pair.
char* PutTwo(char* out, uint32_t value) {
  // kPairs holds 200 digits, so any value of 100 or more reads past them.
  std::memcpy(out, kPairs + 2 * value, 2);
  return out + 2;
}

// PutClock of 100 hours and more.
[[gnu::noinline]] char* PutLongClock(char* out, uint64_t ms) {
  char* p = out;
  uint32_t milli = static_cast<uint32_t>(ms % 1000u);
  uint64_t s = ms / 1000u;
  p = PutDigits(p, s / 3600u, 2);
  *p++ = ':';
  p = PutTwo(p, static_cast<uint32_t>(s / 60u % 60u));
  *p++ = ':';
  p = PutTwo(p, static_cast<uint32_t>(s % 60u));
  *p++ = '.';
  *p++ = static_cast<char>('0' + milli / 100u);
  return PutTwo(p, milli % 100u);
}

}  // namespace

std::string_view IsoDateText(uint32_t dayNumber, char (&text)[16]) {
  int d = 0, m = 0, y = 0;
  // A day number that SplitDayNumber rejects yields an empty view.
  if (SplitDayNumber(static_cast<int>(dayNumber), &d, &m, &y) == 0) return {};
  uint32_t year = static_cast<uint32_t>(y);
  // Years below 10000 come as two pairs, zero-padded, so 2001 gives "20" and "01".
  char* p = year < 10000u ? PutTwo(PutTwo(text, year / 100u), year % 100u)
                          : PutDigits(text, year, 4);
  *p++ = '-';
  p = PutTwo(p, static_cast<uint32_t>(m));
  *p++ = '-';
  p = PutTwo(p, static_cast<uint32_t>(d));
  return std::string_view(text, static_cast<size_t>(p - text));
}

char* PutClock(char* out, uint64_t ms) {
  // 360000000 ms is 100 hours. Below it, hours fit one pair and the text always takes 12 bytes:
  // 86390000 gives 23, 59, 50 and 0, which is "23:59:50.000".
  if (ms < 360000000u) {  // below 100 hours: 32-bit steps, fixed places
    uint32_t all = static_cast<uint32_t>(ms);
    uint32_t seconds = all / 1000u;
    uint32_t milli = all - seconds * 1000u;
    uint32_t hours = seconds / 3600u;
    uint32_t rest = seconds - hours * 3600u;
    uint32_t minutes = rest / 60u;
    PutTwo(out, hours);
    out[2] = ':';
    PutTwo(out + 3, minutes);
    out[5] = ':';
    PutTwo(out + 6, rest - minutes * 60u);
    out[8] = '.';
    out[9] = static_cast<char>('0' + milli / 100u);
    return PutTwo(out + 10, milli % 100u);
  }
  return PutLongClock(out, ms);
}

char* PutSeconds(char* out, uint64_t ms, char mark) {
  char* p = out;
  uint32_t milli;
  // Below 1000000 ms, whole seconds have one to three digits and no leading zeros: 45000 gives
  // "45", 120000 gives '1' then "20".
  if (ms < 1000000u) {  // below 1,000 seconds: 32-bit steps
    uint32_t all = static_cast<uint32_t>(ms);
    uint32_t whole = all / 1000u;
    milli = all - whole * 1000u;
    if (whole < 10u) {
      *p++ = static_cast<char>('0' + whole);
    } else if (whole < 100u) {
      p = PutTwo(p, whole);
    } else {
      *p++ = static_cast<char>('0' + whole / 100u);
      p = PutTwo(p, whole % 100u);
    }
  } else {
    milli = static_cast<uint32_t>(ms % 1000u);
    p = PutDigits(p, ms / 1000u, 1);
  }
  *p++ = mark;
  *p++ = static_cast<char>('0' + milli / 100u);
  return PutTwo(p, milli % 100u);
}

std::string_view ClockText(uint64_t ms, char (&text)[32]) {
  // The length is measured from where PutClock stops, within the 32 bytes that kClockRoom allows.
  return std::string_view(text, static_cast<size_t>(PutClock(text, ms) - text));
}
