/*
 * Tests the spots report end to end: Log writes one day's log into the fixture's temporary folder,
 * Run has RunSpotsReport read it and write spots.txt there, and the whole text is compared. Log
 * must come before Run, since both use the same folder and the log's file name is fixed. The
 * midnight test skips the files and drives BeginSpotTable, SpotStarted, SpotEnded and
 * WriteSpotsReport directly on a SpotTable.
 */
#include "airtally/spots_report.h"

#include <gtest/gtest.h>

#include <string>

#include "airtally/report_settings.h"
#include "airtally/test_util.h"
#include "platform/file.h"

namespace {

// Passed as both the first and the last day, so each run covers this single log.
constexpr int kDay = 44391;  // 16/7/2002, file 16072002.log

std::string Line(const char* time, const char* text) {
  // Each log line is the time, three spaces, the text and CR LF.
  return std::string(time) + "   " + text + "\r\n";
}

class SpotsReportTest : public ::testing::Test {
 protected:
  // Expects 0 from RunSpotsReport for the single day and returns the report's text; a second call
  // in the same test writes over the same spots.txt.
  std::string Run(const ReportSettings& s) {
    std::string report = folder_.Path("spots.txt");
    EXPECT_EQ(RunSpotsReport(s, folder_.Path().c_str(), report.c_str(), kDay, kDay), 0);
    return ReadFile(report);
  }
  void Log(const std::string& text) { WriteFile(folder_.Path("16072002.log"), text); }
  TempFolder folder_;
};

// Spot names match without regard to case: the three Spot B plays, spelt three ways, count as one
// spot listed as "Spot B".
TEST_F(SpotsReportTest, SummaryAndDetails) {
  Log(Line("10:00:00.000", "Spot B: Spot started") + Line("10:00:30.000", "Spot B: Spot ended") +
      Line("11:00:00.000", "spot b: Spot started") + Line("11:00:30.000", "SPOT B: Spot ended") +
      Line("12:00:00.000", "Spot B: Spot started") + Line("12:00:30.000", "Spot B: Spot ended") +
      // Started twice without an end between: the first play stays without one.
      Line("13:00:00.000", "Spot A: Spot started") + Line("13:05:00.000", "Spot A: Spot started") +
      Line("13:05:30.000", "Spot A: Spot ended") +
      // A panic line ends the open play at its time.
      Line("14:00:00.000", "Spot C: Spot started") +
      Line("14:00:20.000", "All ended (Panic button pressed)") +
      // A play whose end never comes.
      Line("15:00:00.000", "Spot D: Spot started"));
  ReportSettings s = WholeDaySettings();
  // A play without an end counts once with zero time: Spot A is 2 times, 30 s in total, mean 15 s.
  // The total is 30 + 90 + 20 + 0 = 140 s, shown as 0:02:20 without milliseconds.
  EXPECT_EQ(Run(s),
            "Spot name: Spot A\n"
            "2 times, total playing time 0:00:30.000, mean playing time 0:00:15.000\n\n"
            "Spot name: Spot B\n"
            "3 times, total playing time 0:01:30.000, mean playing time 0:00:30.000\n\n"
            "Spot name: Spot C\n"
            "1 times, total playing time 0:00:20.000, mean playing time 0:00:20.000\n\n"
            "Spot name: Spot D\n"
            "1 times, total playing time 0:00:00.000, mean playing time 0:00:00.000\n\n"
            "\n\nTotal spots time 0:02:20\n");

  // With details on, each play gets a line of date, start time, and either its length or "End
  // missed".
  s.SpotDetails = 1;
  EXPECT_EQ(Run(s),
            "Spot name: Spot A\n\n"
            "16/7/2002\t13:00:00.000\tEnd missed\n"
            "16/7/2002\t13:05:00.000\t0:00:30.000\n"
            "\n2 times, total playing time 0:00:30.000, mean playing time 0:00:15.000\n\n\n"
            "Spot name: Spot B\n\n"
            "16/7/2002\t10:00:00.000\t0:00:30.000\n"
            "16/7/2002\t11:00:00.000\t0:00:30.000\n"
            "16/7/2002\t12:00:00.000\t0:00:30.000\n"
            "\n3 times, total playing time 0:01:30.000, mean playing time 0:00:30.000\n\n\n"
            "Spot name: Spot C\n\n"
            "16/7/2002\t14:00:00.000\t0:00:20.000\n"
            "\n1 times, total playing time 0:00:20.000, mean playing time 0:00:20.000\n\n\n"
            "Spot name: Spot D\n\n"
            "16/7/2002\t15:00:00.000\tEnd missed\n"
            "\n1 times, total playing time 0:00:00.000, mean playing time 0:00:00.000\n\n\n"
            "\n\nTotal spots time 0:02:20\n");
}

TEST_F(SpotsReportTest, WindowIncludesTheFirstMillisecondAfterItsEnd) {
  Log(Line("18:31:00.000", "In: Spot started") + Line("18:31:10.000", "In: Spot ended") +
      Line("18:31:00.001", "Out: Spot started") + Line("6:59:59.999", "Early: Spot started"));
  ReportSettings s = WholeDaySettings();
  // With these values, a start at 6:59:59.999 is left out and one at 18:31:00.000 is kept, but one
  // at 18:31:00.001 is not.
  s.FromTime = 7 * 60 + 1;
  s.ToTime = 18 * 60 + 30 + 1;
  EXPECT_EQ(Run(s),
            "Spot name: In\n"
            "1 times, total playing time 0:00:10.000, mean playing time 0:00:10.000\n\n"
            "\n\nTotal spots time 0:00:10\n");
}

TEST_F(SpotsReportTest, EndAcrossMidnightAndAtTheStartTime) {
  // SpotStarted takes the start in milliseconds since midnight and the day; SpotEnded takes only
  // the end time.
  SpotTable table;
  ReportSettings s = WholeDaySettings();
  s.SpotDetails = 1;
  BeginSpotTable(&table, &s);
  SpotStarted(&table, "Night", 86399000u, kDay);
  // The end, 1000 ms, is kept below its start of 86399000 ms; the report reads it as the next day,
  // 23:59:59 to 0:00:01, a 2 s play.
  SpotEnded(&table, "Night", 1000u);
  SpotStarted(&table, "Same", 5000u, kDay);
  // An end equal to its start is reported as 24:00:00.000, a whole day, not zero.
  SpotEnded(&table, "Same", 5000u);
  ASSERT_EQ(table.spots.size(), 2u);
  EXPECT_EQ(table.spots[0].plays[0].end, 1000u);
  TempFolder folder;
  std::string path = folder.Path("spots.txt");
  {
    // Scoped so the File is gone before ReadFile opens the same path.
    File out;
    ASSERT_EQ(out.Open(path.c_str(), FileMode::kWrite, true), 0);
    WriteSpotsReport(&table, &out);
  }
  std::string report = ReadFile(path);
  EXPECT_NE(report.find("16/7/2002\t23:59:59.000\t0:00:02.000\n"), std::string::npos) << report;
  EXPECT_NE(report.find("16/7/2002\t0:00:05.000\t24:00:00.000\n"), std::string::npos) << report;
  // After the report is written, totalSeconds is 2 + 86400 = 86402.
  EXPECT_EQ(table.totalSeconds, 86402u);
}

TEST_F(SpotsReportTest, NoPathAndUncreatableFile) {
  Log(Line("10:00:00.000", "A: Spot started"));
  ReportSettings s = WholeDaySettings();
  // An empty report path still gives 0; a path in a folder that does not exist gives -1.
  EXPECT_EQ(RunSpotsReport(s, folder_.Path().c_str(), "", kDay, kDay), 0);
  std::string bad = folder_.Path("missing/spots.txt");
  EXPECT_EQ(RunSpotsReport(s, folder_.Path().c_str(), bad.c_str(), kDay, kDay), -1);
}

}  // namespace
