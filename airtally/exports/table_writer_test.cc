/*
 * Checks the exports' time and date text helpers against reference values. ClockText and
 * PutSeconds are compared with what snprintf prints for the same millisecond counts. IsoDateText
 * is checked on dates the dialog takes, after ParseDate has turned them into day numbers.
 */
#include "airtally/exports/table_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/time_text.h"

namespace {

// The cells' times beside what printf makes of the same value, across the
// range: two-digit hours and longer totals.
TEST(TableWriter, ClockTextAsPrintfWritesIt) {
  // The values run from zero through millisecond and second boundaries to totals past 24 and 100
  // hours. For example, 123456789012 ms gives 34293 hours, so the hours field must not be capped
  // at two digits.
  for (uint64_t ms : {0ull, 1ull, 999ull, 1000ull, 59999ull, 61001ull, 3599999ull, 3600000ull,
                      86399999ull, 359999999ull, 360000000ull, 2891507430ull, 4294967295ull,
                      123456789012ull}) {
    uint64_t s = ms / 1000u;
    char want[64];
    std::snprintf(want, sizeof want, "%02llu:%02llu:%02llu.%03llu",
                  static_cast<unsigned long long>(s / 3600u),
                  static_cast<unsigned long long>(s / 60u % 60u),
                  static_cast<unsigned long long>(s % 60u),
                  static_cast<unsigned long long>(ms % 1000u));
    char text[32];
    EXPECT_EQ(ClockText(ms, text), std::string(want)) << ms;
  }
}

TEST(TableWriter, SecondsAsPrintfWritesThem) {
  for (uint64_t ms : {0ull, 7ull, 999ull, 1000ull, 9999ull, 10000ull, 99999ull, 100000ull,
                      999999ull, 1000000ull, 205500ull, 86399999ull, 2891507430ull,
                      18446744073709551615ull}) {
    // Each count is checked with both decimal marks.
    for (char mark : {'.', ','}) {
      char want[64];
      std::snprintf(want, sizeof want, "%llu%c%03llu", static_cast<unsigned long long>(ms / 1000u),
                    mark, static_cast<unsigned long long>(ms % 1000u));
      char text[kClockRoom];
      // PutSeconds returns the end of what it wrote rather than a terminated string, so the length
      // is that pointer minus text. For example, 205500 ms with ',' gives 205,500.
      std::string got(text, static_cast<size_t>(PutSeconds(text, ms, mark) - text));
      EXPECT_EQ(got, std::string(want)) << ms;
    }
  }
}

TEST(TableWriter, IsoDateTextOfTheDialogsDates) {
  const struct {
    const char* date;
    const char* iso;
  } cases[] = {
      {"1/1/2001", "2001-01-01"},   {"31/12/2001", "2001-12-31"}, {"29/2/2004", "2004-02-29"},
      {"1/3/1900", "1900-03-01"},   {"9/9/2050", "2050-09-09"},
  };
  for (const auto& c : cases) {
    // A valid date gives a day number above zero, which is what IsoDateText takes.
    int day = ParseDate(c.date);
    ASSERT_GT(day, 0) << c.date;
    char text[16];
    EXPECT_EQ(IsoDateText(static_cast<uint32_t>(day), text), std::string(c.iso)) << c.date;
  }
  char text[16];
  // Day number 0 is expected to give no text at all.
  EXPECT_EQ(IsoDateText(0, text), std::string());
}

}  // namespace
