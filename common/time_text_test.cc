/*
 * Checks the time_text conversions against fixed cases, round-trips every day number ParseDate
 * accepts, and compares the hand-written formatters with printf over values spread across the
 * 32-bit range; JoinPath from common/path.h is checked here too. Dates pins the local clock with
 * SetFixedLocalTimeForTest, because ParseDate and TodayDayNumber read it, and unpins it before its
 * format checks.
 */
#include "common/path.h"
#include "common/time_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace {

// "1:00" reads 1000 ms before the colon, one minute, giving 60000 + 0 + 1; "abc" reads as 0
// seconds and so gives 1, not empty; "-1" truncates to -999 and is refused; "596:31:23.646" is
// (596*60+31)*60000 + 23646 + 1 = INT32_MAX, the largest accepted.
TEST(TimeText, ParseDuration) {
  struct Case {
    const char* text;
    uint32_t value;
  } cases[] = {
      {"", 0},           {"59.999", 60000},  {"60", kMsError},      {"1:00", 60001},
      {"0:60", kMsError}, {"25:00:00", 90000001}, {"1:2:3", 3723001}, {"abc", 1},
      {"0.3", 301},      {"3:25.5", 205501}, {"-1", kMsError},      {"60:00", kMsError},
      {"1:60:00", kMsError}, {"1e300", kMsError}, {"nan", kMsError},
      {"596:31:23.646", 2147483647u}, {"596:31:23.647", kMsError},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value, ParseDuration(c.text)) << "text \"" << c.text << "\"";
  }
}

// Without milliseconds 500 is added to round: 59601 becomes 60101, minus one is 60.1 s, shown
// "1:00". A value below -1 as int32_t is negative: -1500 becomes 1501, shown "-1.500".
TEST(TimeText, FormatDuration) {
  struct Case {
    uint32_t value;
    int flags;
    const char* text;
  } cases[] = {
      {205501, 3, "3:25.500"},  {3723005, 3, "1:02:03.004"}, {8, 3, "0:00.007"},
      {59601, 0, "1:00"},       {4201, 0, "4"},              {1, 3, "0:00.000"},
      {1, 0, "0"},              {0, 3, ""},                  {kMsError, 0, "#ERROR#"},
      {60001, 4, "0:01:00"},    {static_cast<uint32_t>(-1500), 1, "-1.500"},
      {static_cast<uint32_t>(INT32_MIN), 7, "-596:31:23.648"},
  };
  for (const Case& c : cases) {
    char text[32];
    EXPECT_STREQ(c.text, FormatDuration(c.value, text, sizeof text, c.flags))
        << "value " << c.value << " flags " << c.flags;
  }
  char small[5];
  EXPECT_STREQ("1:02", FormatDuration(3723005, small, sizeof small, 3));  // cut, not overrun
}

// "12:30 PM" keeps hour 12, giving 12*60+30+1 = 751, while "1 pm" adds 12 hours for 781; an
// over-large hour is clamped to INT_MAX and fails the 0-23 range.
TEST(TimeText, TimeOfDay) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {
      {"", 0},       {"12:30 PM", 751}, {"1 pm", 781}, {"0:00", 1}, {"24:00", -1},
      {"7:5", 426},  {"23:59", 1440},   {"12 PM", 721}, {"1:60", -1}, {"99999999999", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value, ParseTimeOfDay(c.text)) << "text \"" << c.text << "\"";
  }
  struct Back {
    int value;
    const char* text;
  } backs[] = {{0, ""}, {-1, "#ERROR#"}, {65535, "#ERROR#"}, {1, "0:00"}, {1440, "23:59"},
               {751, "12:30"}};
  for (const Back& b : backs) {
    char text[32];
    EXPECT_STREQ(b.text, FormatTimeOfDay(b.value, text, sizeof text)) << "value " << b.value;
  }
}

TEST(TimeText, Dates) {
  // The pinned clock supplies the year of "15/8" and today's day number below.
  LocalTime fixed{2002, 3, 5, 2, 10, 0, 0, 0};
  SetFixedLocalTimeForTest(&fixed);
  struct Case {
    const char* text;
    int value;
  } cases[] = {
      {"16/7/2002", 44391}, {"16/7/02", 44391}, {"29/2/2001", -1}, {"29/2/2004", DayNumber(29, 2, 2004)},
      {"1/1/29", DayNumber(1, 1, 2029)},        {"1/1/30", DayNumber(1, 1, 1930)},
      {"31/4/2002", -1},    {"1/13/2002", -1},  {"15/8", DayNumber(15, 8, 2002)},
      {"1/1/2060", -1},     {"1/1/1881", 0},    {"1/1/1882", 365}, {"", 0},
      {"x", -1},            {"5", -1},          {"0/1/2002", -1}, {"29/2/1900", DayNumber(29, 2, 1900)},
      {"1/1/99999999999999", -1},
  };
  // "16/7/2002" is 122*365 + 16 + 181 days before July + 30 (121/4) - 366 = 44391; "1/1/1881" is
  // 0, the empty value; years below 30 add 2000, 30 to 99 add 1900.
  for (const Case& c : cases) {
    EXPECT_EQ(c.value, ParseDate(c.text)) << "text \"" << c.text << "\"";
  }
  EXPECT_EQ(DayNumber(5, 3, 2002), TodayDayNumber());
  SetFixedLocalTimeForTest(nullptr);

  struct Back {
    int value;
    const char* text;
  } backs[] = {{0, ""}, {-1, "#ERROR#"}, {65535, "#ERROR#"}, {44391, "16/7/2002"},
               {365, "1/1/1882"}, {1, "2/1/1881"}, {65378, "31/12/2059"}, {65379, "1/1/2060"}};
  for (const Back& b : backs) {
    char text[32];
    EXPECT_STREQ(b.text, FormatDate(b.value, text, sizeof text)) << "value " << b.value;
  }
  // Outputs start at 7 so an untouched one can be told apart.
  int d = 7, m = 7, y = 7;
  EXPECT_EQ(0, SplitDayNumber(65535, &d, &m, &y));
  EXPECT_EQ(7, d);  // outputs untouched
  EXPECT_EQ(1, SplitDayNumber(44391, &d, &m, &y));
  EXPECT_EQ(16, d);
  EXPECT_EQ(7, m);
  EXPECT_EQ(2002, y);
}

TEST(TimeText, EveryDayNumberRoundTrips) {
  // From 1, since 0 is the empty value and formats as "", up to 65378, 31/12/2059, the last date
  // ParseDate accepts.
  for (int n = 1; n <= 65378; ++n) {
    char text[32];
    FormatDate(n, text, sizeof text);
    ASSERT_EQ(n, ParseDate(text)) << "day number " << n << " text " << text;
  }
  char text[32];
  // 65379 formats as 1/1/2060, which ParseDate refuses.
  EXPECT_EQ(-1, ParseDate(FormatDate(65379, text, sizeof text)));
}

TEST(TimeText, Clock) {
  struct Case {
    int32_t ms;
    const char* text;
  } cases[] = {{30250, "0:00:30.250"}, {3723004, "1:02:03.004"}, {0, "0:00:00.000"},
               {INT32_MAX, "596:31:23.647"}};
  for (const Case& c : cases) {
    char text[32];
    EXPECT_STREQ(c.text, FormatClock(c.ms, text, sizeof text)) << "ms " << c.ms;
  }
}

// The formatters write their digits by hand; printf's texts are the measure,
// over values spread across the whole range and cut to every small capacity.
TEST(TimeText, FormattersWritePrintfTexts) {
  // Mirrors FormatDuration's arithmetic but writes every part with snprintf, giving the text the
  // hand-written digits must match.
  auto duration = [](uint32_t value, int flags) {
    if (value == 0) return std::string();
    if (value == kMsError) return std::string("#ERROR#");
    const char* sign = "";
    long long v = value;
    if (static_cast<int32_t>(value) < -1) {
      sign = "-";
      v = -static_cast<long long>(static_cast<int32_t>(value)) + 1;
    }
    if ((flags & kShowMilliseconds) == 0) v += 500;
    long long ms = v - 1, t = ms / 1000, h = t / 3600, m = t / 60 % 60, s = t % 60;
    char text[64];
    if ((flags & kShowHours) != 0 || h > 0) {
      std::snprintf(text, sizeof text, "%s%lld:%02lld:%02lld", sign, h, m, s);
    } else if ((flags & kShowMinutes) == 0 && m == 0) {
      std::snprintf(text, sizeof text, "%s%lld", sign, s);
    } else {
      std::snprintf(text, sizeof text, "%s%lld:%02lld", sign, m, s);
    }
    std::string out = text;
    if ((flags & kShowMilliseconds) != 0) {
      std::snprintf(text, sizeof text, ".%03lld", ms % 1000);
      out += text;
    }
    return out;
  };
  std::vector<uint32_t> values = {0, 1, 2, 999, 1000, 1001, 59999, 60000, 60001, 3599999,
                                  3600000, 3600001, 86400000, 0x7FFFFFFFu, 0x80000000u,
                                  0xFFFFFFFDu, 0xFFFFFFFEu, 0xFFFFFFFFu};
  // A geometric run, v*3+11, samples every magnitude up to 2^32; the loop below adds about a
  // hundred evenly spaced values.
  for (uint64_t v = 7; v < 0x100000000ull; v = v * 3 + 11) values.push_back(static_cast<uint32_t>(v));
  for (uint64_t v = 0; v < 0x100000000ull; v += 40009ull * 1009ull) {
    values.push_back(static_cast<uint32_t>(v));
  }
  for (uint32_t value : values) {
    for (int flags = 0; flags < 8; ++flags) {
      std::string want = duration(value, flags);
      for (size_t capacity : {size_t{32}, size_t{6}, size_t{1}}) {
        char text[32];
        // A cut copy keeps capacity-1 characters: 5 of the full text at capacity 6, none at 1.
        EXPECT_EQ(want.substr(0, capacity - 1), FormatDuration(value, text, capacity, flags))
            << "value " << value << " flags " << flags << " capacity " << capacity;
      }
    }
    // The same bits as int32_t: negative ones take FormatClock's FormatText branch, the rest its
    // hand-written digits.
    int32_t ms = static_cast<int32_t>(value);
    long long seconds = ms / 1000;
    char want[48], text[48];
    std::snprintf(want, sizeof want, "%lld:%02lld:%02lld.%03lld", seconds / 3600,
                  seconds / 60 % 60, seconds % 60, static_cast<long long>(ms) % 1000);
    EXPECT_STREQ(want, FormatClock(ms, text, sizeof text)) << "ms " << ms;
    int day = 0, month = 0, year = 0;
    // Taking % 70000 also reaches numbers SplitDayNumber rejects, such as 65535, which are
    // skipped; at capacity 5 only four characters remain.
    int n = static_cast<int>(value % 70000u);
    if (SplitDayNumber(n, &day, &month, &year) != 0) {
      std::snprintf(want, sizeof want, "%d/%d/%d", day, month, year);
      EXPECT_STREQ(want, FormatDate(n, text, sizeof text)) << "day " << n;
      EXPECT_EQ(std::string(want).substr(0, 4), FormatDate(n, text, 5)) << "day " << n;
    }
  }
}

// On Windows a folder ending in a separator gets none added; on both platforms an empty folder
// gives a leading one.
TEST(TimeText, JoinPath) {
  char path[kPathSize];
#ifdef _WIN32
  EXPECT_STREQ("C:\\Songs.db", JoinPath(path, sizeof path, "C:\\", "Songs.db"));
  EXPECT_STREQ("C:\\Data\\Songs.db", JoinPath(path, sizeof path, "C:\\Data", "Songs.db"));
  EXPECT_STREQ("\\Songs.db", JoinPath(path, sizeof path, "", "Songs.db"));
#else
  EXPECT_STREQ("abc/Songs.db", JoinPath(path, sizeof path, "abc", "Songs.db"));
  EXPECT_STREQ("/data/Songs.db", JoinPath(path, sizeof path, "/data", "Songs.db"));
  EXPECT_STREQ("/Songs.db", JoinPath(path, sizeof path, "", "Songs.db"));
#endif
  std::string longFolder(400, 'f');
  JoinPath(path, sizeof path, longFolder.c_str(), "x");
  // A 400-character folder is cut to fill the buffer, one byte left for the terminator.
  EXPECT_EQ(kPathSize - 1, std::strlen(path));
}

// The magnitude is rounded up before grouping, so -1234.2 becomes "-1,235"; ParseHundredths adds
// 0.001 away from zero and truncates, so "12.3" gives 1230 and "-0.07" gives -7.
TEST(TimeText, Amounts) {
  struct Thousands {
    double x;
    const char* text;
  } thousands[] = {{1234567.0, "1,234,567"}, {999, "999"}, {-1234.2, "-1,235"}, {0, "0"},
                   {1000, "1,000"}, {123456, "123,456"}};
  for (const Thousands& t : thousands) {
    char text[32];
    EXPECT_STREQ(t.text, FormatThousands(t.x, text, sizeof text)) << "x " << t.x;
  }
  char text[32];
  FormatThousands(1e300, text, sizeof text);
  // 1e300 has 301 digits, cut to 31 characters in the 32-byte buffer.
  EXPECT_EQ(31u, std::strlen(text));
  EXPECT_DOUBLE_EQ(1234567.0, ParseThousands("1,234,567"));
  EXPECT_DOUBLE_EQ(0.0, ParseThousands(""));
  EXPECT_DOUBLE_EQ(-1234.5, ParseThousands("-1,234.5"));
  EXPECT_STREQ("123.45", FormatHundredths(12345, text, sizeof text));
  EXPECT_STREQ("-0.07", FormatHundredths(-7, text, sizeof text));
  EXPECT_EQ(1230, ParseHundredths("12.3"));
  EXPECT_EQ(-7, ParseHundredths("-0.07"));
  EXPECT_EQ(0, ParseHundredths(""));
  EXPECT_EQ(INT64_MAX, ParseHundredths("1e300"));
  EXPECT_EQ(0, ParseHundredths("nan"));
}

}  // namespace
