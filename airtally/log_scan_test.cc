/*
 * Table-driven tests of the day-file scanners, each case reporting its name or line when it fails.
 * Lines gathers ForEachLogLine's output into strings so a whole split can be compared at once; the
 * other tests call FindLogMarker, ReadLogEvent, DayOfLogPath and DayFileOfDay directly.
 */
#include "airtally/log_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  ForEachLogLine(
      reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
      [](std::string_view line, void* context) {
        static_cast<std::vector<std::string>*>(context)->emplace_back(line);
      },
      &lines);
  return lines;
}

// Only one CR right before the newline is stripped, so "a\r\r\n" keeps one. The NUL case uses the
// length-taking string constructor, because a plain literal would end at the NUL.
TEST(ForEachLogLine, SplitsCompleteLinesOnly) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"LF", "a\nb\n", {"a", "b"}},
      {"CR LF reads as one newline", "a\r\nb\r\n", {"a", "b"}},
      {"CR CR LF keeps one CR", "a\r\r\n", {"a\r"}},
      {"lone CR stays", "a\rb\n", {"a\rb"}},
      {"last line without newline", "a\nb", {"a"}},
      {"line with a NUL byte", std::string("a\0b\nc\n", 6), {"c"}},
      {"empty lines", "\n\r\n", {"", ""}},
      {"line of 5000 characters is one line", std::string(5000, 'x') + "\n",
       {std::string(5000, 'x')}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.bytes), c.lines) << c.name;
}

TEST(FindLogMarker, FirstMarkerTheLineEndsWithDecides) {
  const char* markers[] = {": Song started\n", ": Song ended\n", "Orvo started\n"};
  struct Case {
    const char* line;
    int marker;
  } cases[] = {
      {"1:00:00.000   A: Song started", 0},
      {"1:00:00.000   A: Song ended", 1},
      {"1:00:00.000   Orvo started", 2},
      {"1:00:00.000   A: Song started and more", -1},
      {"1:00:00.000   A: Song ended: Song started", 0},
      {"Song started", -1},
      {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(FindLogMarker(c.line, markers, 3), c.marker) << c.line;
}

// First case: the anchor ':' is at index 2, so minutes, seconds and milliseconds are read at 3, 6
// and 9, giving 10*3600000 + 3*60000 + 25*1000 + 500 = 36205500; the name starts at 2+13 = 15 and
// runs to the cut at 21, which is "Song A".
TEST(ReadLogEvent, TimeFromTheStampAndNameAfterIt) {
  struct Case {
    const char* line;
    size_t cut;
    bool event;
    uint32_t time;
    const char* name;
  } cases[] = {
      {"10:03:25.500   Song A: Song ended", 21, true, 36205500, "Song A"},
      {"7:04:05.006   X", 15, true, 25445006, "X"},
      {"0:00:00.000   ", 14, true, 0, ""},
      {"no colon here", 13, false, 0, ""},
      {"abc: def", 8, true, 0, ""},  // no number reads as 0; name cut earlier
      {"12:", 3, true, 43200000, ""},
      {"1:30", 4, true, 3600000 + 30 * 60000, ""},
      // The colon after the cut does not count.
      {"10 Song: Song started", 7, false, 0, ""},
      // A song text holding ':' after the anchor changes nothing.
      {"9:05:03.120   C:\\Music\\a.mp2", 28, true, 32703120, "C:\\Music\\a.mp2"},
  };
  for (const auto& c : cases) {
    LogEvent e{};
    ASSERT_EQ(ReadLogEvent(c.line, c.cut, &e), c.event) << c.line;
    if (!c.event) continue;
    EXPECT_EQ(e.time, c.time) << c.line;
    EXPECT_EQ(e.name, c.name) << c.line;
  }
}

TEST(DayFiles, DayFromPathAndPathFromDay) {
  EXPECT_EQ(DayOfLogPath("logs/16072002.log"), 44391);
  EXPECT_EQ(DayOfLogPath("16072002.log"), 44391);
  EXPECT_EQ(DayOfLogPath("6072002.log"), -1);
  // 31 April names no day, so ParseDate rejects it.
  EXPECT_EQ(DayOfLogPath("logs/31042002.log"), -1);

  char path[300];
  ASSERT_TRUE(DayFileOfDay(path, sizeof path, "logs", 44391));
#if defined(_WIN32)
  EXPECT_STREQ(path, "logs\\16072002.log");
#else
  EXPECT_STREQ(path, "logs/16072002.log");
#endif
  EXPECT_FALSE(DayFileOfDay(path, sizeof path, "logs", 0));
  // A folder too long for the whole path is refused rather than cut.
  std::string longFolder(290, 'f');
  // 290 characters, a separator and 12 for the file name need 303 characters, more than the 300
  // available.
  EXPECT_FALSE(DayFileOfDay(path, sizeof path, longFolder.c_str(), 44391));
}

}  // namespace
