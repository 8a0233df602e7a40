/*
 * Tests run RunSongsReport over day files written into a temporary folder and compare the report
 * text, whole or its Top list only. Log writes a day file into the folder, and Run writes
 * songs.txt beside it and reads it back. TopOfPlayLines rebuilds the Top list on its own from the
 * play lines of a finished report, so one test can check that the tally made while writing matches
 * a reading of the written lines. Other tests cover the Top length, an empty or reversed period, a
 * missing day between two, and an empty or uncreatable path.
 */
#include "airtally/songs_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "airtally/report_settings.h"
#include "airtally/test_util.h"
#include "common/tally.h"
#include "common/time_text.h"

namespace {

constexpr int kDay = 44391;  // 16/7/2002, file 16072002.log

// A start line, then an end line only when end is given, each ending in CR LF as the day files do.
std::string Play(const char* start, const char* end, const char* song) {
  std::string s = std::string(start) + "   " + song + ": Song started\r\n";
  if (end != nullptr) s += std::string(end) + "   " + song + ": Song ended\r\n";
  return s;
}

class SongsReportTest : public ::testing::Test {
 protected:
  // Expects result 0 and returns the report's text; from and to default to the single day kDay.
  std::string Run(const ReportSettings& s, int from = kDay, int to = kDay) {
    EXPECT_EQ(RunSongsReport(s, folder_.Path().c_str(), Report().c_str(), from, to), 0);
    return ReadFile(Report());
  }
  void Log(const std::string& name, const std::string& text) { WriteFile(folder_.Path(name), text); }
  std::string Report() const { return folder_.Path("songs.txt"); }
  TempFolder folder_;
};

TEST_F(SongsReportTest, PlaysThenTopListThenTotal) {
  // Song A five times, twice for 45 seconds; Song B once without an end,
  // flushed by the panic line; song a spelled in capitals counts as Song A.
  Log("16072002.log", Play("10:00:00.000", "10:00:45.000", "Song A") +
                          Play("10:01:00.000", "10:01:45.000", "SONG A (File a.mp3)") +
                          Play("10:02:00.000", "10:05:00.000", "Song A") +
                          Play("10:06:00.000", "10:09:00.000", "Song A") +
                          Play("10:10:00.000", "10:13:00.000", "Song A") +
                          Play("10:14:00.000", nullptr, "Song B") +
                          "10:20:00.000   All ended (Panic button pressed)\r\n");
  // Expected totals: Song A plays 45 + 45 + 180 + 180 + 180 = 630 s, shown as 0:10:30; Song B has
  // no end, so it adds no time but counts as a short play.
  ReportSettings s = WholeDaySettings();
  EXPECT_EQ(Run(s),
            "16/7/2002\n\n"
            "10:00:00.000\t0:45.000\tSong A\n"
            "10:01:00.000\t0:45.000\tSONG A\n"
            "10:02:00.000\t3:00.000\tSong A\n"
            "10:06:00.000\t3:00.000\tSong A\n"
            "10:10:00.000\t3:00.000\tSong A\n"
            "10:14:00.000\t*END NOT FOUND*\tSong B\n"
            "\n\nTop 2\n\n"
            "  1      5      2\tSong A\n"
            "  2      1      1\tSong B\n"
            "\n\nTotal songs time 0:10:30\n");

  // With Onlytop the same path gets only the Top list and the total.
  s.Onlytop = 1;
  EXPECT_EQ(Run(s),
            "\n\nTop 2\n\n"
            "  1      5      2\tSong A\n"
            "  2      1      1\tSong B\n"
            "\n\nTotal songs time 0:10:30\n");
}

TEST_F(SongsReportTest, TopLengthAndEqualPlays) {
  std::string log;
  for (int i = 0; i < 3; ++i) {
    char start[32], end[32], song[16];
    // For i = 1 the play runs from 10:02:00.000 to 10:03:30.000, so each song plays 90 s and has
    // no short play.
    std::snprintf(start, sizeof start, "10:%02d:00.000", i * 2);
    std::snprintf(end, sizeof end, "10:%02d:30.000", i * 2 + 1);
    // The names go Song C, Song B, Song A, reversed from the order they are sorted in.
    std::snprintf(song, sizeof song, "Song %c", 'C' - i);
    log += Play(start, end, song);
  }
  Log("16072002.log", log);
  ReportSettings s = WholeDaySettings();
  s.Onlytop = 1;
  std::string report = Run(s);
  // Three songs with one play each: all three listed, in any order.
  ASSERT_EQ(report.find("\n\nTop 3\n\n"), 0u) << report;
  for (const char* song : {"Song A", "Song B", "Song C"}) {
    EXPECT_NE(report.find("      1      0\t" + std::string(song) + "\n"), std::string::npos) << song;
  }
  // A Top above the number of songs is cut to that number.
  s.Top = 1000;
  EXPECT_EQ(Run(s).find("\n\nTop 3\n\n"), 0u);
  s.Top = 2;
  EXPECT_EQ(Run(s).find("\n\nTop 2\n\n"), 0u);
}

// The Top list as a reading of the report's own play lines gives it: each line
// with two tabs is a play, its duration read back from its text (short at one
// minute or less), the song text without trailing blanks, counted without
// regard to case under its first spelling, ordered by plays.
std::string TopOfPlayLines(const std::string& report, int top) {
  // A linear search over this vector stands in for the tally's binary search; it keeps the first
  // spelling met.
  std::vector<std::pair<std::string, std::pair<int, int>>> tally;  // first spelling, plays, short
  std::istringstream lines(report.substr(0, report.find("\n\nTop ")));
  std::string line;
  while (std::getline(lines, line)) {
    size_t tab1 = line.find('\t');
    // Date lines, blank lines and other lines with fewer than two tabs are skipped.
    size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) continue;
    std::string song = line.substr(tab2 + 1);
    while (song.size() > 1 && song.back() == ' ') song.pop_back();
    bool isShort = ParseDuration(line.substr(tab1 + 1, tab2 - tab1 - 1).c_str()) <= 60000u;
    auto seen = std::find_if(tally.begin(), tally.end(), [&](const auto& e) {
      return TallyCompare(e.first.c_str(), song.c_str()) == 0;
    });
    if (seen == tally.end()) {
      tally.push_back({song, {0, 0}});
      seen = tally.end() - 1;
    }
    ++seen->second.first;
    seen->second.second += isShort ? 1 : 0;
  }
  // Sorting by name first and then stably by plays puts songs with equal plays in name order, with
  // case folded.
  std::stable_sort(tally.begin(), tally.end(), [](const auto& a, const auto& b) {
    return TallyCompare(a.first.c_str(), b.first.c_str()) < 0;
  });
  std::stable_sort(tally.begin(), tally.end(), [](const auto& a, const auto& b) {
    return a.second.first > b.second.first;
  });
  int n = std::min<int>(top, static_cast<int>(tally.size()));
  std::string text = "\n\nTop " + std::to_string(n) + "\n\n";
  for (int i = 0; i < n; ++i) {
    char row[64];
    std::snprintf(row, sizeof row, "%3d %6d %6d\t", i + 1, tally[i].second.first,
                  tally[i].second.second);
    text += row + tally[i].first + "\n";
  }
  return text;
}

// The tally made while writing must match the one read back from the lines, whatever their
// spelling or duration text.
TEST_F(SongsReportTest, TopListIsThatOfThePlayLinesWritten) {
  // Spellings that differ in case and trailing blanks, plays at the one-minute
  // edge, plays without an end, and ends whose hours wrap the time of day so
  // the duration texts are negative, empty or #ERROR#.
  Log("16072002.log",
      Play("0:00:00.000", "0:00:59.999", "Song A") + Play("0:01:00.000", "0:02:00.000", "SONG a") +
          Play("0:03:00.000", "0:03:59.998", "Song A  ") +
          Play("0:04:00.000", "0:04:30.000", "Song B\tTabbed") +
          Play("0:05:00.000", nullptr, "Song C") + "0:06:00.000   Orvo started\r\n" +
          Play("0:00:00.000", "1193:02:47.295", "Song D") +
          Play("0:00:00.000", "1193:02:47.294", "Song D") +
          Play("0:00:00.000", "1000:00:00.000", "Song E") +
          Play("0:00:00.000", "600:00:00.000", "song e ") +
          Play("1:00:00.000", "1:00:00.000", "Song F") + Play("2:00:00.000", "3:00:00.000", " "));
  ReportSettings s = WholeDaySettings();
  std::string report = Run(s);
  size_t top = report.find("\n\nTop ");
  ASSERT_NE(top, std::string::npos) << report;
  EXPECT_EQ(report.substr(top, report.find("\n\nTotal") - top), TopOfPlayLines(report, s.Top))
      << report;
  // "Song A", "SONG a" and "Song A  " fold into one row of three plays under the first spelling.
  EXPECT_NE(report.find("  1      3      2\tSong A\n"), std::string::npos) << report;
}

TEST_F(SongsReportTest, NoLogFilesAndReversedPeriod) {
  ReportSettings s = WholeDaySettings();
  // No day file gives an empty Top list and a zero total.
  const char* empty = "\n\nTop 0\n\n\n\nTotal songs time 0:00:00\n";
  EXPECT_EQ(Run(s), empty);
  Log("16072002.log", Play("10:00:00.000", "10:01:00.000", "Song A"));
  // A start day after the end day reads no file, so the log written here is ignored.
  EXPECT_EQ(Run(s, kDay + 1, kDay), empty);
}

TEST_F(SongsReportTest, MissingDayBetweenTwoCarriesTheQueueOver) {
  // The play starts just before midnight of the first day, the second day has no file, and the end
  // is on the third.
  Log("16072002.log", Play("23:59:00.000", nullptr, "Song A"));
  Log("18072002.log", "0:01:00.000   Song A: Song ended\r\n");
  ReportSettings s = WholeDaySettings();
  std::string report = Run(s, kDay, kDay + 2);
  // The play is listed under its start day with 2:00.000, from 23:59:00 to 0:01:00.
  EXPECT_EQ(report.find("16/7/2002\n\n23:59:00.000\t2:00.000\tSong A\n"), 0u) << report;
  EXPECT_NE(report.find("Total songs time 0:02:00\n"), std::string::npos);
}

TEST_F(SongsReportTest, NoPathAndUncreatableFile) {
  ReportSettings s = WholeDaySettings();
  // An empty path writes nothing and still returns 0.
  EXPECT_EQ(RunSongsReport(s, folder_.Path().c_str(), "", kDay, kDay), 0);
  std::string bad = folder_.Path("missing/songs.txt");
  // A folder that does not exist makes the file uncreatable: the result is -1.
  EXPECT_EQ(RunSongsReport(s, folder_.Path().c_str(), bad.c_str(), kDay, kDay), -1);
}

}  // namespace
