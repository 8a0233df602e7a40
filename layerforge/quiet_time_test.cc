// The quiet-time rule from a table of looks, on a clock of the test's own.
#include "layerforge/quiet_time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives QuietTime through tables of looks at one file, each stamped with a time the test chooses
// rather than a real clock. Each step may first report a close-after-write through Changed, then
// builds a FileLook from the step's size, modification time, writer flag and in-progress flag,
// asks Look for a verdict at the step's time, and closes the pass with EndPass. The cases expect a
// file to be taken only after a full quiet time with no change of size or time and no writer, and
// a header-only recording to wait longer. Two further tests check that a file missed by a whole
// pass is seen anew and that the quiet time has a floor of one second.
constexpr long long kSecond = kNanosecondsPerSecond;
// Every step time is an offset from this base, so negative offsets, such as a file written an hour
// earlier or a clock set back an hour, still give positive nanosecond times.
constexpr long long kStart = 1800000000LL * kSecond;  // a present time, ns since 1970

// One look at the file: when (seconds after kStart), what was seen, what the
// tracker must answer. size changes stand for any change of identity.
struct Step {
  double at;                   // seconds after kStart
  long long size;              // the file's size at that look
  double modified;             // its modification time, seconds after kStart
  bool writer;                 // a writer seen
  bool inProgress;             // header-only recording
  QuietVerdict verdict;        // expected answer
  bool changedBefore = false;  // a close-after-write reported just before
};

// Short names for the three verdicts, so each table row fits on one line.
constexpr QuietVerdict kWait = QuietVerdict::kWaiting;
constexpr QuietVerdict kTake = QuietVerdict::kFinished;
constexpr QuietVerdict kBusy = QuietVerdict::kWriting;

// Turns a step's offset in seconds into an absolute nanosecond time. For example, At(5) is kStart
// plus five seconds' worth of nanoseconds, and the cast truncates any fraction toward zero.
long long At(double seconds) { return kStart + static_cast<long long>(seconds * kSecond); }

// With the 5 s quiet time, each expected take comes 5 s after the last restart. A size change at 3
// s gives a take at 8 s, a writer seen at 5 s gives 10 s, and a Changed at 4 s gives 9 s. A time 2
// s ahead of the clock gives 7 s, while one an hour ahead counts from the first sight and gives 5
// s. In the clock-set-back case the take comes at -3595, 5 s after the look at -3600.
TEST(QuietTime, FileIsFinishedOnlyAfterTheQuietTimeWithoutChangeOrWriter) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"dropped in whole (old time): waits the quiet time from the first sight",
       {{0, 100, -3600, false, false, kWait},
        {1, 100, -3600, false, false, kWait},
        {4.9, 100, -3600, false, false, kWait},
        {5, 100, -3600, false, false, kTake}}},
      {"a change seen by a pass restarts the quiet time",
       {{0, 100, -10, false, false, kWait},
        {3, 200, -10, false, false, kWait},
        {7.9, 200, -10, false, false, kWait},
        {8, 200, -10, false, false, kTake}}},
      {"a time changed by one nanosecond, same size, is a change",
       {{0, 100, -10, false, false, kWait},
        {3, 100, -9.999999999, false, false, kWait},
        {7.9, 100, -9.999999999, false, false, kWait},
        {8, 100, -9.999999999, false, false, kTake}}},
      {"a time ahead of the clock (a file server's) counts once the clock has passed it",
       {{0, 100, 2, false, false, kWait},
        {3, 100, 2, false, false, kWait},
        {6.9, 100, 2, false, false, kWait},
        {7, 100, 2, false, false, kTake}}},
      {"a time far ahead of the clock counts from the first sight",
       {{0, 100, 3600, false, false, kWait}, {5, 100, 3600, false, false, kTake}}},
      {"a writer seen holds it and restarts the quiet time",
       {{0, 100, -60, false, false, kWait},
        {5, 100, -60, true, false, kBusy},
        {6, 100, -60, false, false, kWait},
        {9.9, 100, -60, false, false, kWait},
        {10, 100, -60, false, false, kTake}}},
      {"writer open and pausing 3 s without a lease: the pause is shorter than the quiet time",
       {{0, 100, 0, false, false, kWait},
        {3, 100, 0, false, false, kWait},
        {3.5, 200, 3.4, false, false, kWait},
        {6.5, 200, 3.4, false, false, kWait},
        {7, 300, 6.9, false, false, kWait},
        {12, 300, 6.9, false, false, kTake}}},
      {"a recording whose header promised nothing waits six quiet times",
       {{0, 44, -1, false, true, kWait},
        {5, 44, -1, false, true, kWait},
        {29.9, 44, -1, false, true, kWait},
        {30, 44, -1, false, true, kTake}}},
      {"once its audio and sizes are written it waits the plain quiet time",
       {{0, 44, 0, false, true, kWait},
        {2.5, 88244, 2.5, false, false, kWait},
        {7.5, 88244, 2.5, false, false, kTake}}},
      {"a close after writing restarts the quiet time",
       {{0, 100, -60, false, false, kWait},
        {4, 100, -60, false, false, kWait, true},
        {8.9, 100, -60, false, false, kWait},
        {9, 100, -60, false, false, kTake}}},
      {"a clock set back restarts the quiet time rather than waiting for the lost hour",
       {{0, 100, -7200, false, false, kWait},
        {-3600, 100, -7200, false, false, kWait},
        {-3595, 100, -7200, false, false, kTake}}},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh tracker with a 5 s quiet time, so no case inherits another case's
    // files.
    QuietTime quiet(5 * kSecond);
    const std::string path = "/in/take.wav";
    int index = 0;
    for (const Step& s : c.steps) {
      // Changed is reported at the same instant as the look that follows it, so that look already
      // sees the restart.
      if (s.changedBefore) quiet.Changed(path, At(s.at));
      FileLook look;
      // The file id stays the same throughout, so only the size and the modification time vary
      // between looks.
      look.identity.fileId = 7;
      look.identity.size = s.size;
      look.identity.modified = At(s.modified);
      look.modified = At(s.modified);
      look.writerSeen = s.writer;
      look.inProgress = s.inProgress;
      EXPECT_EQ(s.verdict, quiet.Look(path, look, At(s.at))) << c.name << ", look " << index;
      // Every look ends its own pass, so the file is seen in each pass and is never dropped
      // between steps.
      quiet.EndPass();
      ++index;
    }
  }
}

// With a 2 s quiet time, the first look at 0 waits. The second EndPass closes a pass with no look
// at "a", so the look at 3 s waits as a first sight even though 2 s have passed. The take then
// comes at 5 s, 2 s after the file was seen anew.
TEST(QuietTime, AFileNotLookedAtInAPassIsForgotten) {
  QuietTime quiet(2 * kSecond);
  FileLook look;
  look.identity.size = 10;
  look.modified = look.identity.modified = At(-100);
  EXPECT_EQ(kWait, quiet.Look("a", look, At(0)));
  quiet.EndPass();
  quiet.EndPass();  // a pass that did not see it: gone, or taken
  EXPECT_EQ(kWait, quiet.Look("a", look, At(3))) << "seen anew";
  quiet.EndPass();
  EXPECT_EQ(kTake, quiet.Look("a", look, At(5)));
}

// A tracker built with zero reports kSecond from Quiet(): one second is the smallest quiet time.
TEST(QuietTime, QuietTimeIsAtLeastOneSecond) {
  QuietTime quiet(0);
  EXPECT_EQ(kSecond, quiet.Quiet());
}

}  // namespace
