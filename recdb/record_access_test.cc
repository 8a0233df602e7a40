/*
 * Tests that CheckRecordAccess refuses bad arguments in a fixed order and reports each refusal the
 * same way: one reason line and 32 stack dump lines in the crash log, plus one message box. The
 * fixture sends the crash log to a scratch folder, and Lines reads it back without its time
 * stamps. The second test reaches the same check through GetField and GetFieldText, so the report
 * carries the operation's own name and lastError stays untouched.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/day_log.h"
#include "recdb/songs_database.h"
#include "recdb/test_support.h"

namespace {

// Each test gets its own crash log in a scratch folder; TearDown passes nullptr so later tests no
// longer write to it.
class RecordAccessTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = ScratchFolder("access");
    log_ = folder_ + "/Crash.log";
    SetCrashLogPath(log_.c_str());
  }
  void TearDown() override { SetCrashLogPath(nullptr); }

  // The crash log's lines without their time stamps.
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    std::string text = ReadText(log_);
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      // Dropping a trailing carriage return lets lines ended by CR LF compare equal to the
      // expected text.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // The time stamp is everything before the first run of three blanks; a line with no such run
      // is kept whole.
      size_t blanks = line.find("   ");
      lines.push_back(blanks == std::string::npos ? line : line.substr(blanks + 3));
      // Stepping past the newline means a final newline ends the loop instead of adding an empty
      // last line.
      start = end + 1;
    }
    return lines;
  }

  std::string folder_, log_;
};

// Each case fails only at the check it names; "null buffer first" also has view 12, which is out
// of range, yet the null buffer is what gets reported.
TEST_F(RecordAccessTest, RefusesEachBadArgumentInOrder) {
  SongsDatabase loaded(nullptr);
  ImageSpec spec;
  spec.records = {MakeSong("A", "T", "a.mp2", 'C')};
  std::vector<uint8_t> image = MakeImage(spec);
  ASSERT_EQ(loaded.LoadImage("mem", image.data(), image.size()), 0);
  SongsDatabase empty(nullptr);
  char buf[16] = "keep";
  struct Case {
    const char* name;
    const RecordDatabase* db;
    const char* operation;
    int view, position, field;
    const void* buffer;
    std::string begins, ends;
  } cases[] = {
      {"null buffer first", &loaded, "GetField", 12, 0, 1009, nullptr,
       "Internal error: Orvo Songs 1.1::GetField(12,0,1009,0x0): buf is 0", ""},
      {"null buffer and object", nullptr, "SetField", 1, 2, 3, nullptr,
       "Internal error: SetField(1,2,3,0x0): buf is 0 and object null", ""},
      {"null object", nullptr, "GetFieldText", 1, 2, 3, buf, "Internal error: GetFieldText(1,2,3,0x",
       " (----------------)) on null object"},
      {"no data", &empty, "GetFieldText", 0, 0, 1060, buf,
       "Internal error: Orvo Songs 1.1::GetFieldText(0,0,1060,0x",
       " (----------------)) data buffer is unallocated"},
      {"view out of range", &loaded, "SetFieldByPos", 9, 0, 4, buf,
       "Internal error: Orvo Songs 1.1::SetFieldByPos(9,0,4,0x", " (----------------)): view > views"},
      {"negative view", &loaded, "SetFieldByPos", -1, 0, 4, buf,
       "Internal error: Orvo Songs 1.1::SetFieldByPos(-1,0,4,0x", " (----------------)): view > views"},
      {"position out of range", &loaded, "GetFieldTextByPos", 0, 1, 4, buf,
       "Internal error: Orvo Songs 1.1::GetFieldTextByPos(0,1,4,0x",
       " (----------------)): rec >= records (1)"},
  };
  for (const Case& c : cases) {
    SetCrashLogPath(log_.c_str());
    // Removing the log before each case makes Lines see only that case's report.
    std::remove(log_.c_str());
    MessageBoxRecorder boxes;
    EXPECT_FALSE(CheckRecordAccess(c.db, c.operation, c.view, c.position, c.field, c.buffer)) << c.name;
    std::vector<std::string> lines = Lines();
    // 33 lines are one reason line plus kStackDumpLines (32) stack dump lines.
    ASSERT_EQ(lines.size(), 33u) << c.name;
    // The buffer address between "0x" and the dashes differs from run to run, so only the start
    // and the end of the line are compared.
    EXPECT_EQ(lines[0].rfind(c.begins, 0), 0u) << c.name << ": " << lines[0];
    // With an empty ends, rfind returns the line's size, so this check passes for the null buffer
    // cases.
    EXPECT_EQ(lines[0].size() - c.ends.size(), lines[0].rfind(c.ends)) << c.name << ": " << lines[0];
    EXPECT_EQ(lines[1].rfind("Stack dump 000 ", 0), 0u) << lines[1];
    // The last stack dump line is numbered 31 * 0x20 = 0x3e0.
    EXPECT_EQ(lines[32].rfind("Stack dump 3e0 ", 0), 0u) << lines[32];
    ASSERT_EQ(boxes.boxes().size(), 1u) << c.name;
    EXPECT_EQ(boxes.boxes()[0].caption, "Internal error");
    EXPECT_EQ(boxes.boxes()[0].text.rfind("The program has accessed a non existing record in database.\n", 0), 0u);
  }
  // Position 0 of view 0 exists, since the image holds one record.
  EXPECT_TRUE(CheckRecordAccess(&loaded, "GetField", 0, 0, 1009, buf));
}

TEST_F(RecordAccessTest, ByIdOperationsCheckOnceUnderTheirOwnName) {
  SongsDatabase db(nullptr);
  ImageSpec spec;
  spec.records = {MakeSong("A", "T", "a.mp2", 'C')};
  std::vector<uint8_t> image = MakeImage(spec);
  ASSERT_EQ(db.LoadImage("mem", image.data(), image.size()), 0);
  db.BuildView(1);
  MessageBoxRecorder boxes;
  char buf[16] = "keep";
  // Position recordCount(2) is one past the last record, so the call returns -1 and leaves buf as
  // it was.
  EXPECT_EQ(db.GetField(2, db.recordCount(2), kSongCompilation, buf, sizeof buf), -1);
  EXPECT_STREQ(buf, "keep");
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 33u);
  EXPECT_EQ(lines[0].rfind("Internal error: Orvo Songs 1.1::GetField(2,1,1009,0x", 0), 0u) << lines[0];
  EXPECT_EQ(boxes.boxes().size(), 1u);
  // The access check writes the log and shows the box but does not change lastError.
  EXPECT_EQ(db.lastError(), 0);

  SongsDatabase failed(nullptr);
  // -4 is kErrFileNotFound; the failed load leaves no data area, so the next access fails the data
  // check.
  EXPECT_EQ(failed.Load((folder_ + "/none.db").c_str()), -4);
  std::remove(log_.c_str());
  EXPECT_EQ(failed.GetFieldText(0, 0, kSongFile, buf, sizeof buf), -1);
  lines = Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("::GetFieldText(0,0,1060,0x"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("data buffer is unallocated"), std::string::npos) << lines[0];
}

}  // namespace
