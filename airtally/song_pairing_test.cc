/*
 * Tests song pairing by feeding day-file text through ScanSongsLogBytes into one SongRun that
 * writes a temporary songs report. Each case then compares the report text, the total seconds and
 * the plays left in the queue. A table covers name matching, write order, flush markers, midnight,
 * the daily window and long lines. Further tests fill the queue to kMaxOpenPlays and check how
 * DescribeSong keeps or drops the " (File " part.
 */
#include "airtally/song_pairing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "airtally/report_settings.h"
#include "airtally/test_util.h"
#include "platform/file.h"

namespace {

constexpr int kDay = 44391;  // 16/7/2002

struct DayLog {
  int day;
  std::string text;
};

struct Outcome {
  std::string written;
  uint32_t totalSeconds;
  // These plays stay queued because no end or flush marker wrote them, so they are absent from
  // written.
  int left;  // plays still queued
};

// Runs the day logs through one run and returns what it wrote.
Outcome Pair(const std::vector<DayLog>& days, const ReportSettings& settings) {
  TempFolder folder;
  std::string path = folder.Path("songs.txt");
  File out;
  EXPECT_EQ(out.Open(path.c_str(), FileMode::kWrite, true), 0);
  SongRun run;
  EXPECT_EQ(BeginSongRun(&run, &settings, &out), 0);
  for (const DayLog& d : days) {
    // Every day goes through the same run, so a play started in one day's text can end in the
    // next.
    ScanSongsLogBytes(&run, reinterpret_cast<const uint8_t*>(d.text.data()), d.text.size(), d.day);
  }
  // The run is never flushed here, so plays still queued at the end never reach the report.
  out.Close();
  return {ReadFile(path), run.totalSeconds, run.count};
}

// Each line ends in CRLF; the case whose last line has no line ending shows that such a line loses
// its marker.
std::string Line(const char* time, const char* text) { return std::string(time) + "   " + text + "\r\n"; }

TEST(SongPairing, Scenarios) {
  ReportSettings whole = WholeDaySettings();
  ReportSettings to1830 = whole;
  // ToTime 1111 makes the end of the window 1111 × 60000 = 66,660,000 ms, which is 18:31:00.000,
  // so starts up to 18:30:59.999 are taken.
  to1830.ToTime = 18 * 60 + 30 + 1;
  ReportSettings reversed = whole;
  // The window starts at (1201 − 1) × 60000 = 72,000,000 ms and ends at 361 × 60000 = 21,660,000
  // ms; no time is both at least the start and below the end, so nothing is taken.
  reversed.FromTime = 20 * 60 + 1;
  reversed.ToTime = 6 * 60 + 1;
  // At 300 characters this is one more than the 299 a play keeps; long400 adds 100 more.
  std::string long300(300, 'L');
  std::string long400 = long300 + std::string(100, 'M');

  // Worked durations from the table. For the song across midnight, the end at 120,000 ms is before
  // the start at 86,280,000 ms, so kMsPerDay is added: 120,000 − 86,280,000 + 86,400,000 = 240,000
  // ms, which prints as 4:00.000. An end at exactly the start time takes the same branch and gives
  // 86,400,000 ms, or 86400 seconds.
  struct Case {
    const char* name;
    ReportSettings settings;
    std::vector<DayLog> days;
    std::string written;
    uint32_t totalSeconds;
    // Totals add each play's whole seconds: 2:00.001 is 120,001 ms and adds 120, while a play with
    // no end adds 0. An end name "Song A" cannot match the stored "Song" because the stored name
    // is shorter. An empty end name skips the comparison and ends the first open play. In the case
    // where two plays named A start and one ends, the second A stays queued, so left is 1.
    int left;
  } cases[] = {
      {"start and end of one song",
       whole,
       {{kDay, Line("10:00:00.000", "Song A: Song started") +
                   Line("10:03:25.500", "Song A: Song ended")}},
       "16/7/2002\n\n10:00:00.000\t3:25.500\tSong A\n",
       205,
       0},
      {"manual start and end, file part dropped, end names the title only",
       whole,
       {{kDay, Line("0:04:07.005", "Title (File t.mp3, 3:20): Song manually started") +
                   Line("0:05:07.005", "Title: Song manually ended")}},
       "16/7/2002\n\n4:07.005\t1:00.000\tTitle\n",
       60,
       0},
      {"an end longer than the stored name does not match",
       whole,
       {{kDay, Line("10:00:00.000", "Song: Song started") +
                   Line("10:01:00.000", "Song A: Song ended")}},
       "",
       0,
       1},
      {"end matching is case-sensitive",
       whole,
       {{kDay, Line("10:00:00.000", "Song A: Song started") +
                   Line("10:01:00.000", "song a: Song ended")}},
       "",
       0,
       1},
      {"an empty end name ends the first open play",
       whole,
       {{kDay, Line("10:00:00.000", "Song A: Song started") + "10:01:00.000   : Song ended\n"}},
       "16/7/2002\n\n10:00:00.000\t1:00.000\tSong A\n",
       60,
       0},
      {"plays are written in the order of their starts",
       whole,
       {{kDay, Line("10:00:00.000", "A: Song started") + Line("10:01:00.000", "B: Song started") +
                   Line("10:02:00.000", "B: Song ended") + Line("10:03:00.000", "A: Song ended")}},
       "16/7/2002\n\n10:00:00.000\t3:00.000\tA\n10:01:00.000\t1:00.000\tB\n",
       240,
       0},
      {"the first open play of a name ends first",
       whole,
       {{kDay, Line("10:00:00.000", "A: Song started") + Line("10:01:00.000", "A: Song started") +
                   Line("10:02:00.000", "A: Song ended")}},
       "16/7/2002\n\n10:00:00.000\t2:00.000\tA\n",
       120,
       1},
      {"a panic line writes the held start as not found",
       whole,
       {{kDay, Line("10:00:00.000", "A: Song started") + Line("10:01:00.000", "B: Song started") +
                   Line("10:02:00.000", "B: Song ended") +
                   Line("10:03:00.000", "All ended (Panic button pressed)")}},
       "16/7/2002\n\n10:00:00.000\t*END NOT FOUND*\tA\n10:01:00.000\t1:00.000\tB\n",
       60,
       0},
      {"started and terminated lines flush too",
       whole,
       {{kDay, Line("10:00:00.000", "A: Song started") + Line("10:01:00.000", "Orvo terminated") +
                   Line("10:02:00.000", "B: Song started") + Line("10:03:00.000", "Orvo started")}},
       "16/7/2002\n\n10:00:00.000\t*END NOT FOUND*\tA\n10:02:00.000\t*END NOT FOUND*\tB\n",
       0,
       0},
      {"a song across midnight lasts into the next day's file",
       whole,
       {{kDay, Line("23:58:00.000", "A: Song started")},
        {kDay + 1, Line("0:02:00.000", "A: Song ended") + Line("0:03:00.000", "B: Song started") +
                       Line("0:04:00.000", "B: Song ended")}},
       "16/7/2002\n\n23:58:00.000\t4:00.000\tA\n\n\n17/7/2002\n\n3:00.000\t1:00.000\tB\n",
       300,
       0},
      {"an end at the start time counts as 24 hours",
       whole,
       {{kDay, Line("10:00:00.000", "A: Song started") + Line("10:00:00.000", "A: Song ended")}},
       "16/7/2002\n\n10:00:00.000\t24:00:00.000\tA\n",
       86400,
       0},
      {"window end minute included, next millisecond not",
       to1830,
       {{kDay, Line("18:30:59.999", "A: Song started") + Line("18:31:00.000", "B: Song started") +
                   Line("18:32:00.000", "B: Song ended") + Line("18:33:00.000", "A: Song ended")}},
       "16/7/2002\n\n18:30:59.999\t2:00.001\tA\n",
       120,
       0},
      {"a window running across midnight takes nothing",
       reversed,
       {{kDay, Line("21:00:00.000", "A: Song started") + Line("21:01:00.000", "A: Song ended")}},
       "",
       0,
       0},
      {"plays queued at the end of the period are neither written nor counted",
       whole,
       {{kDay, Line("10:00:00.000", "A: Song started") + Line("10:01:00.000", "B: Song started") +
                   Line("10:02:00.000", "B: Song ended")}},
       "",
       0,
       2},
      {"markers count only at the end of a complete line",
       whole,
       {{kDay, Line("10:00:00.000", "A: Song started, said nobody") +
                   Line("10:00:01.000", "B: Song started") + "10:00:02.000   B: Song ended"}},
       "",
       0,
       1},
      {"a line without ':' carries no event",
       whole,
       {{kDay, "A: Song started\n10 B Song started\n"}},
       "",
       0,
       0},
      {"a long line is one line, not a phantom play",
       whole,
       {{kDay, Line("10:00:00.000", (std::string(1200, 'x') + ": Song started").c_str()) +
                   Line("10:01:00.000", (std::string(1200, 'x') + ": Song ended").c_str())}},
       "16/7/2002\n\n10:00:00.000\t1:00.000\t" + std::string(299, 'x') + "\n",
       60,
       0},
      {"an end longer than 299 characters matches by its first 299",
       whole,
       {{kDay, Line("10:00:00.000", (long400 + ": Song started").c_str()) +
                   Line("10:01:00.000", (long400 + ": Song ended").c_str())}},
       "16/7/2002\n\n10:00:00.000\t1:00.000\t" + long300.substr(0, 299) + "\n",
       60,
       0},
  };
  // Pair gives each case its own run and temporary file, and a failure names its case.
  for (const Case& c : cases) {
    Outcome o = Pair(c.days, c.settings);
    EXPECT_EQ(o.written, c.written) << c.name;
    EXPECT_EQ(o.totalSeconds, c.totalSeconds) << c.name;
    EXPECT_EQ(o.left, c.left) << c.name;
  }
}

TEST(SongPairing, FullQueueDropsFurtherStarts) {
  ReportSettings settings = WholeDaySettings();
  File closed;  // nothing is written in this test
  SongRun run;
  ASSERT_EQ(BeginSongRun(&run, &settings, &closed), 0);
  // The starts have distinct times, and every one lies in the whole-day window, so each is taken
  // and the queue reaches its limit.
  for (int i = 0; i < kMaxOpenPlays; ++i) SongStarted(&run, "Held", 1000u + i, kDay);
  EXPECT_EQ(run.count, kMaxOpenPlays);
  // A start arriving at the limit is dropped, not queued in place of another.
  SongStarted(&run, "Dropped", 50000u, kDay);
  EXPECT_EQ(run.count, kMaxOpenPlays);
  SongEnded(&run, "Dropped", 60000u);  // no match: nothing changes
  EXPECT_EQ(run.count, kMaxOpenPlays);
  // The front play is the first "Held" start; once it ends it is written and leaves the queue,
  // while the other 9,999 stay open.
  SongEnded(&run, "Held", 60000u);  // the front play ends and is written
  EXPECT_EQ(run.count, kMaxOpenPlays - 1);
  // The room freed at the front takes the new start.
  SongStarted(&run, "Taken", 70000u, kDay);
  EXPECT_EQ(run.count, kMaxOpenPlays);
  // The flush writes all 10,000 queued plays, ended or not, and empties the queue.
  FlushAllPlays(&run);
  EXPECT_EQ(run.count, 0);
}

TEST(DescribeSong, FilePartKeptOnlyWithTheFileField) {
  ReportSettings s = WholeDaySettings();
  // Without kDumpFile the text is cut where " (File " begins.
  EXPECT_STREQ(DescribeSong(s, "Title (File a.mp3, 3:20)"), "Title");
  EXPECT_STREQ(DescribeSong(s, "No file part"), "No file part");
  s.DumpFields = kDumpFile;
  EXPECT_STREQ(DescribeSong(s, "Title (File a.mp3, 3:20)"), "Title (File a.mp3, 3:20)");
  // Catalogue fields without a data folder: no catalogue, the plain form.
  s.DumpFields = kDumpCompilation | kDumpMusic;
  // kDumpFile is clear again, so the file part is cut as before.
  EXPECT_STREQ(DescribeSong(s, "Title (File a.mp3, 3:20)"), "Title");
}

}  // namespace
