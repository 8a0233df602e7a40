/*
 * Checks the day-file names and paths, the time stamp, which names count as day files, and the
 * crash log. The crash-log case points the log at a temporary file with SetCrashLogPath and fixes
 * the clock with SetFixedLocalTimeForTest, so the stamped text is known in advance. It restores
 * both before reading the file back, so later tests see the default path and the real clock.
 */
#include "common/day_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/file.h"

namespace {

TEST(DayLog, NamesAndTimeStamps) {
  char text[kLogLineSize];
  EXPECT_STREQ("31122002.log", FormatDayFileName(text, sizeof text, 31, 12, 2002));
  EXPECT_STREQ("05032002.log", FormatDayFileName(text, sizeof text, 5, 3, 2002));
#if defined(_WIN32)
  // The separator comes from PathSeparator, so the expected path differs by platform.
  EXPECT_STREQ("logs\\05032002.log", DayFilePath(text, sizeof text, "logs", 5, 3, 2002));
#else
  EXPECT_STREQ("logs/05032002.log", DayFilePath(text, sizeof text, "logs", 5, 3, 2002));
#endif

  struct Case {
    LocalTime t;
    const char* stamp;
  } cases[] = {
      {{2002, 12, 31, 2, 23, 59, 59, 999}, "23:59:59.999   "},
      {{2002, 12, 31, 2, 7, 4, 5, 6}, "7:04:05.006   "},
      {{2002, 12, 31, 2, 0, 0, 0, 0}, "0:00:00.000   "},
  };
  // Each stamp has the hour without a leading zero and the other fields padded: 7, 4, 5 and 6 give
  // "7:04:05.006" and its three blanks.
  for (const Case& c : cases) {
    EXPECT_STREQ(c.stamp, FormatLogTimeStamp(text, sizeof text, c.t)) << c.stamp;
  }
}

TEST(DayLog, DayFileNamesAreRecognised) {
  const struct {
    const char* name;
    bool dayFile;
  } cases[] = {
      {"16072002.log", true},   {"03032004.LOG", true},
      {"99999999.Log", true},   {"1607202.log", false},
      {"160720021.log", false}, {"16072002.log.bak", false},
      {"16072002.txt", false},  {"1607200a.log", false},
      {"16072002.lo", false},   {"", false},
      {".log", false},          {"x16072002.log", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsDayFileName(c.name), c.dayFile) << c.name;
}

TEST(DayLog, LongFolderIsCutNotOverrun) {
  std::string folder(5000, 'f');
  char path[260];
  DayFilePath(path, sizeof path, folder.c_str(), 5, 3, 2002);
  // The 5000-character folder is cut to 259 characters, the 260-byte buffer less its NUL.
  EXPECT_EQ(259u, std::strlen(path));
}

TEST(DayLog, CrashLogAppendsStampedLines) {
  std::string path = std::string(::testing::TempDir()) + "/crash_test.log";
  DeletePath(path.c_str());
  SetCrashLogPath(path.c_str());
  LocalTime fixed{2002, 12, 31, 2, 7, 4, 5, 6};
  SetFixedLocalTimeForTest(&fixed);
  CrashLogLine("error %d in %s", 12, "Songs.db");
  std::string longText(3000, 'x');
  CrashLogLine("%s", longText.c_str());
  SetFixedLocalTimeForTest(nullptr);
  SetCrashLogPath(nullptr);

  FileBytes bytes;
  ASSERT_EQ(0, ReadWholeFile(path.c_str(), &bytes));
  std::string text(reinterpret_cast<const char*>(bytes.data), bytes.size);
#if defined(_WIN32)
  const std::string eol = "\r\n";  // the crash log is written in text mode
#else
  const std::string eol = "\n";
#endif
  std::string first = "7:04:05.006   error 12 in Songs.db" + eol;
  ASSERT_EQ(first, text.substr(0, first.size()));
  // The long line is cut to the line buffer and still ends with its newline.
  EXPECT_EQ(first.size() + kLogLineSize + eol.size() - 1, text.size());
  EXPECT_EQ('\n', text.back());
}

}  // namespace
