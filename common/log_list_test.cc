/*
 * Tests of the log list through a sink that records each line in a vector. UseConfig writes an
 * Orvo.cnf into a fresh temporary folder and makes it the home folder, so the next LogInit reads
 * the option from it. A fixed local time makes the time stamps known in advance. The cases cover
 * ReverseLogItems set to 1, set to 0 and absent, and a message too long for a line.
 */
#include "common/log_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/day_log.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/home.h"

namespace {

struct Line {
  std::string text;
  bool atTop;
};

class VectorSink : public LogSink {
 public:
  std::vector<Line> lines;
  void AddLine(const char* line, bool atTop) override { lines.push_back({line, atTop}); }
};

// The folder is removed and made again, so no earlier case's settings file is left for LogInit to
// read.
void UseConfig(const char* name, const char* text) {
  std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string path = (dir / "Orvo.cnf").string();
  File f;
  ASSERT_EQ(0, f.Open(path.c_str(), FileMode::kWrite, true));
  f.Printf("%s", text);
  f.Close();
  SetHomeFolder(dir.string().c_str());
}

TEST(LogList, LinesAreStampedAndKeptInOrder) {
  struct Case {
    const char* config;
    bool atTop;
  } cases[] = {
      {"ReverseLogDates=1\nReverseLogItems=1\n", true},
      {"ReverseLogItems=0\n", false},
      {"", false},
  };
  // The clock is read through this pointer, so changing fixed.hour between lines changes the next
  // stamp, as the "10:04:05.006" line shows.
  LocalTime fixed{2002, 12, 31, 2, 7, 4, 5, 6};
  SetFixedLocalTimeForTest(&fixed);
  for (const Case& c : cases) {
    LogInit(nullptr);
    // With no sink the line is dropped; the count of 2 below shows it never reaches the later
    // sink.
    LogLine("lost before the sink is set");
    UseConfig("log_list", c.config);
    VectorSink sink;
    LogInit(&sink);
    EXPECT_EQ(c.atTop ? 1 : 0, ReverseLogItems()) << c.config;
    LogLine("Converted %s", "a.wav");
    fixed.hour = 10;
    LogLine("second");
    // Put back so that the next case starts from the same hour.
    fixed.hour = 7;
    ASSERT_EQ(2u, sink.lines.size()) << c.config;
    EXPECT_EQ("7:04:05.006   Converted a.wav", sink.lines[0].text);
    EXPECT_EQ("10:04:05.006   second", sink.lines[1].text);
    EXPECT_EQ(c.atTop, sink.lines[0].atTop) << c.config;
    // Unsets the sink before the stack sink goes out of scope.
    LogInit(nullptr);
  }
  SetFixedLocalTimeForTest(nullptr);
  SetHomeFolder(nullptr);
}

TEST(LogList, LongMessageIsCut) {
  UseConfig("log_list_long", "");
  VectorSink sink;
  LogInit(&sink);
  std::string message(5000, 'm');
  LogLine("%s", message.c_str());
  LogInit(nullptr);
  SetHomeFolder(nullptr);
  ASSERT_EQ(1u, sink.lines.size());
  // 5000 characters are cut to the line buffer's size less its terminator, stamp included.
  EXPECT_EQ(kLogLineSize - 1, sink.lines[0].text.size());
}

}  // namespace
