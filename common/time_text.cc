// Conversions between the family's integer encodings of durations, times of
// day, dates and amounts and their short texts. Pure functions over caller
// buffers; any thread (TodayDayNumber reads the clock).
#include "common/time_text.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/text_util.h"
#include "platform/clock.h"
#include "platform/home.h"

namespace {

const char kErrorText[] = "#ERROR#";

// Days before month index m (0-13); index 13 closes December.
constexpr int kDaysBefore[2][14] = {
    {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

// A decimal integer as scanf's %d reads it: blanks, a sign, at least one
// digit. Saturates instead of overflowing. Returns false without digits.
bool ReadInt(const char*& p, long long* out) {
  const char* s = p;
  while (std::isspace(static_cast<unsigned char>(*s))) ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  if (!std::isdigit(static_cast<unsigned char>(*s))) return false;
  long long v = 0;
  while (std::isdigit(static_cast<unsigned char>(*s))) {
    if (v < 100000000000LL) v = v * 10 + (*s - '0');
    ++s;
  }
  *out = negative ? -v : v;
  p = s;
  return true;
}

// The integer at the start of text as atoi reads it (0 without digits),
// limited to the range of int.
int LeadingInt(const char* text) {
  long long v = 0;
  const char* p = text;
  if (!ReadInt(p, &v)) return 0;
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// Seconds as text (the number at the start) to whole milliseconds:
// trunc(a * 1000 + 0.1). False for values no duration can have.
bool SecondsToMs(const char* text, long long* ms) {
  double a = std::strtod(text, nullptr);
  if (!std::isfinite(a) || std::fabs(a) > 1e12) return false;
  *ms = static_cast<long long>(std::trunc(a * 1000.0 + 0.1));
  return true;
}

bool IsLeapYear(long long year) { return (year - 1880) % 4 == 0; }

}  // namespace

uint32_t ParseDuration(const char* text) {
  if (text == nullptr || text[0] == '\0') return 0;
  long long v = 0;
  if (!SecondsToMs(text, &v)) return kMsError;
  const char* colon = std::strchr(text, ':');
  if (colon == nullptr) {
    return v >= 0 && v < 60000 ? static_cast<uint32_t>(v + 1) : kMsError;
  }
  const char* colon2 = std::strchr(colon + 1, ':');
  long long total = 0;
  if (colon2 == nullptr) {
    long long minutes = v / 1000;
    long long s = 0;
    if (!SecondsToMs(colon + 1, &s)) return kMsError;
    if (s < 0 || s >= 60000 || minutes < 0 || minutes >= 60) return kMsError;
    total = minutes * 60000 + s + 1;
  } else {
    long long hours = v / 1000;
    long long b = 0, s = 0;
    if (!SecondsToMs(colon + 1, &b) || !SecondsToMs(colon2 + 1, &s)) return kMsError;
    long long minutes = b / 1000;
    if (s < 0 || s >= 60000 || minutes < 0 || minutes >= 60 || hours < 0) return kMsError;
    total = (hours * 60 + minutes) * 60000 + s + 1;
  }
  // Values past the signed 32-bit range (about 24 days) would format as
  // negative durations; they are refused so every parsed value prints back.
  if (total > INT32_MAX) return kMsError;
  return static_cast<uint32_t>(total);
}

char* FormatDuration(uint32_t value, char* buffer, size_t capacity, int flags) {
  if (value == 0) {
    CopyText(buffer, capacity, "");
    return buffer;
  }
  if (value == kMsError) {
    CopyText(buffer, capacity, kErrorText);
    return buffer;
  }
  bool negative = false;
  long long v = value;
  int32_t asSigned = static_cast<int32_t>(value);
  if (asSigned < -1) {
    negative = true;
    v = -static_cast<long long>(asSigned) + 1;
  }
  if ((flags & kShowMilliseconds) == 0) v += 500;
  // Every part is at least 0 from here on; the digits are written as printf's
  // "%lld" and "%02lld" would write them, without its cost.
  uint64_t ms = static_cast<uint64_t>(v - 1);
  uint64_t t = ms / 1000u, f = ms % 1000u;
  uint64_t h = t / 3600u, m = t / 60u % 60u, s = t % 60u;
  char text[64];
  char* p = text;
  if (negative) *p++ = '-';
  if ((flags & kShowHours) != 0 || h > 0) {
    p = PutDigits(p, h, 1);
    *p++ = ':';
    p = PutDigits(p, m, 2);
    *p++ = ':';
    p = PutDigits(p, s, 2);
  } else if ((flags & kShowMinutes) == 0 && m == 0) {
    p = PutDigits(p, s, 1);
  } else {
    p = PutDigits(p, m, 1);
    *p++ = ':';
    p = PutDigits(p, s, 2);
  }
  if ((flags & kShowMilliseconds) != 0) {
    *p++ = '.';
    p = PutDigits(p, f, 3);
  }
  *p = '\0';
  CopyText(buffer, capacity, text);
  return buffer;
}

int ParseTimeOfDay(const char* text) {
  if (text == nullptr || text[0] == '\0') return 0;
  long long h = LeadingInt(text);
  const char* colon = std::strchr(text, ':');
  long long m = colon != nullptr ? LeadingInt(colon + 1) : 0;
  if ((std::strstr(text, "PM") != nullptr || std::strstr(text, "pm") != nullptr) && h != 12) {
    h += 12;
  }
  if (m < 0 || m > 59 || h < 0 || h > 23) return -1;
  return static_cast<int>(h * 60 + m + 1);
}

char* FormatTimeOfDay(int value, char* buffer, size_t capacity) {
  if (value == 0) {
    CopyText(buffer, capacity, "");
  } else if (value == -1 || value == 65535) {
    CopyText(buffer, capacity, kErrorText);
  } else {
    long long v = static_cast<long long>(value) - 1;
    FormatText(buffer, capacity, "%lld:%02lld", v / 60, v % 60);
  }
  return buffer;
}

int DayNumber(int day, int month, int year) {
  // No checks of the date; a month outside 0-13 is held to the table.
  int index = month < 0 ? 0 : month > 13 ? 13 : month;
  long long y = year;
  long long n = (y - 1880) * 365 + day + kDaysBefore[IsLeapYear(y) ? 1 : 0][index] +
                (y - 1881) / 4 - 366;
  return static_cast<int>(n);
}

int ParseDate(const char* text) {
  if (text == nullptr || text[0] == '\0') return 0;
  long long parts[3] = {0, 0, 0};
  int found = 0;
  const char* p = text;
  while (found < 3) {
    if (found > 0) {
      if (*p != '/') break;
      ++p;
    }
    if (!ReadInt(p, &parts[found])) break;
    ++found;
  }
  if (found < 2) return -1;
  long long day = parts[0], month = parts[1], year = parts[2];
  if (found == 2) {
    LocalTime now;
    GetLocalTimeNow(&now);
    year = now.year;
  }
  if (month < 1 || month > 12) return -1;
  int leap = year % 4 == 0 ? 1 : 0;
  long long length = kDaysBefore[leap][month + 1] - kDaysBefore[leap][month];
  if (day < 1 || day > length) return -1;
  if (year < 30) {
    year += 2000;
  } else if (year <= 99) {
    year += 1900;
  }
  if (year < 1881 || year > 2059) return -1;
  return DayNumber(static_cast<int>(day), static_cast<int>(month), static_cast<int>(year));
}

int SplitDayNumber(int n, int* day, int* month, int* year) {
  if (n == 0 || n == -1 || n == 65535 || n < 0) return 0;
  int q = n / 1461;
  int r = n - 1461 * q;
  int y = r / 365;
  if (y > 3) y = 3;
  int leap = y == 3 ? 1 : 0;
  int d = r - 365 * y;
  int k = d / 31;
  int m = d >= kDaysBefore[leap][k + 2] ? k + 2 : k + 1;
  *day = d - kDaysBefore[leap][m] + 1;
  *month = m;
  *year = 1881 + 4 * q + y;
  return 1;
}

char* FormatDate(int n, char* buffer, size_t capacity) {
  int day = 0, month = 0, year = 0;
  if (n == 0) {
    CopyText(buffer, capacity, "");
  } else if (SplitDayNumber(n, &day, &month, &year) == 0) {
    CopyText(buffer, capacity, kErrorText);
  } else {
    // The parts of a valid day number are positive: "%d/%d/%d" by hand.
    char text[40];
    char* p = PutDigits(text, static_cast<uint64_t>(day), 1);
    *p++ = '/';
    p = PutDigits(p, static_cast<uint64_t>(month), 1);
    *p++ = '/';
    p = PutDigits(p, static_cast<uint64_t>(year), 1);
    *p = '\0';
    CopyText(buffer, capacity, text);
  }
  return buffer;
}

int TodayDayNumber() {
  LocalTime now;
  GetLocalTimeNow(&now);
  return DayNumber(now.day, now.month, now.year);
}

char* FormatClock(int32_t ms, char* buffer, size_t capacity) {
  if (ms >= 0) {  // "%lld:%02lld:%02lld.%03lld" by hand
    uint64_t v = static_cast<uint64_t>(ms), seconds = v / 1000u;
    char text[40];
    char* p = PutDigits(text, seconds / 3600u, 1);
    *p++ = ':';
    p = PutDigits(p, seconds / 60u % 60u, 2);
    *p++ = ':';
    p = PutDigits(p, seconds % 60u, 2);
    *p++ = '.';
    p = PutDigits(p, v % 1000u, 3);
    *p = '\0';
    CopyText(buffer, capacity, text);
    return buffer;
  }
  long long v = ms;
  long long seconds = v / 1000;
  FormatText(buffer, capacity, "%lld:%02lld:%02lld.%03lld", seconds / 3600, seconds / 60 % 60,
             seconds % 60, v % 1000);
  return buffer;
}

char* FormatThousands(double x, char* buffer, size_t capacity) {
  bool negative = x < 0;
  char digits[400];
  FormatText(digits, sizeof digits, "%.0f", std::ceil(std::fabs(x)));
  std::string text = digits;
  for (long long at = static_cast<long long>(text.size()) - 3; at > 0; at -= 3) {
    text.insert(static_cast<size_t>(at), 1, ',');
  }
  if (negative) text.insert(text.begin(), '-');
  CopyText(buffer, capacity, text.c_str());
  return buffer;
}

double ParseThousands(const char* text) {
  if (text == nullptr) return 0;
  std::string plain;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != ',') plain += *p;
  }
  return std::strtod(plain.c_str(), nullptr);
}

char* FormatHundredths(int32_t n, char* buffer, size_t capacity) {
  FormatText(buffer, capacity, "%.2f", n * 0.01);
  return buffer;
}

int64_t ParseHundredths(const char* text) {
  if (text == nullptr) return 0;
  double a = std::strtod(text, nullptr);
  if (std::isnan(a)) return 0;
  a = (a > 0 ? a + 0.001 : a - 0.001) * 100.0;
  // Held inside the 64-bit range before the conversion.
  if (a >= 9.2e18) return INT64_MAX;
  if (a <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(a);
}
