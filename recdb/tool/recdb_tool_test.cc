#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>
#include <string>
#if !defined(_WIN32)
#include <sys/wait.h>
#endif

#include "recdb/songs_database.h"
#include "recdb/test_support.h"
#include "recdb/tool/songs_text.h"

namespace {

const char kFixture[] = "testdata/songs_all_fields.tsv";

std::string Tool() {
  const char* build = std::getenv("ORVO_TEST_BUILD_DIR");
  return std::string(build != nullptr ? build : "..") + "/recdb/tool/recdb";
}

// One argument for the shell that runs the tool (a '$' stays a '$'; cmd.exe
// gives '$' no meaning, and a second quoted word would upset its quoting).
std::string Quote(const std::string& argument) {
#if defined(_WIN32)
  return argument;
#else
  return "'" + argument + "'";
#endif
}

int RunTool(const std::string& arguments) {
#if defined(_WIN32)
  // cmd.exe takes '/' for a switch in the program's name and knows no /dev/null.
  std::string tool = Tool();
  for (char& c : tool) {
    if (c == '/') c = '\\';
  }
  return std::system(("\"" + tool + ".exe\" " + arguments + " >NUL 2>&1").c_str());
#else
  int status = std::system((Tool() + " " + arguments + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

void WriteText(const std::string& path, const std::string& text) {
  WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

TEST(SongsTextTest, ReadThenWriteGivesTheSameText) {
  std::string text = ReadText(kFixture);
  ASSERT_FALSE(text.empty());
  SongsDatabase db(nullptr);
  std::string error;
  std::vector<RefusedValue> refused;
  ASSERT_TRUE(ReadSongsText(text, db, {}, &refused, &error)) << error;
  EXPECT_TRUE(refused.empty());
  EXPECT_EQ(db.recordCount(0), 2);
  std::string back;
  WriteSongsText(db, 0, &back);
  EXPECT_EQ(back, text);
  // The same text behind a UTF-8 byte-order mark reads the same.
  SongsDatabase marked(nullptr);
  ASSERT_TRUE(ReadSongsText("\xEF\xBB\xBF" + text, marked, {}, &refused, &error)) << error;
  back.clear();
  WriteSongsText(marked, 0, &back);
  EXPECT_EQ(back, text);
}

TEST(SongsTextTest, RefusesTextOfTheWrongShape) {
  struct Case {
    const char* text;
    const char* inError;
  } cases[] = {
      {"Artist\tColour\nA\tred\n", "Colour"},
      {"Artist\nA\tB\n", "line 2"},
      {"", "header"},
      {"Artist\tFile\tArtist\nA\ta.mp2\tB\n", "Artist"},
      {"Artist\tSES\tGenre\n", "both"},
  };
  for (const Case& c : cases) {
    SongsDatabase db(nullptr);
    std::string error;
    std::vector<RefusedValue> refused;
    EXPECT_FALSE(ReadSongsText(c.text, db, {}, &refused, &error)) << c.text;
    EXPECT_NE(error.find(c.inError), std::string::npos) << c.text << ": " << error;
  }
}

// Values the fields do not take are listed with their line and field; the
// values they do take (in any of their accepted spellings) are not.
TEST(SongsTextTest, ListsEveryValueAFieldDoesNotTake) {
  const std::string text =
      "Artist\tPeriod\tVote\tFile format\tBitrate\tBPM\tMedia\n"
      "ok\t16/7/2002\t-128\tmpeg l2-44sp\t192\t120\tC\n"
      "bad\t31/4/2002\t999\tMP3\t130\t12abc\tCD\n"
      "\n"
      "also ok\t\t127\t\t\t-32768\t\n";
  SongsDatabase db(nullptr);
  std::string error;
  std::vector<RefusedValue> refused;
  ASSERT_TRUE(ReadSongsText(text, db, {}, &refused, &error)) << error;
  ASSERT_EQ(db.recordCount(0), 3);
  struct Expected {
    int line;
    const char* field;
    const char* text;
  } expected[] = {{3, "Period", "31/4/2002"}, {3, "Vote", "999"},  {3, "File format", "MP3"},
                  {3, "Bitrate", "130"},      {3, "BPM", "12abc"}, {3, "Media", "CD"}};
  ASSERT_EQ(refused.size(), sizeof expected / sizeof expected[0]);
  for (size_t i = 0; i < refused.size(); ++i) {
    EXPECT_EQ(refused[i].line, expected[i].line) << i;
    EXPECT_EQ(refused[i].field, expected[i].field) << i;
    EXPECT_EQ(refused[i].text, expected[i].text) << i;
  }
  // The rows are stored as the parsers leave them.
  char value[64];
  ASSERT_EQ(db.GetFieldText(0, 1, 1015, value, sizeof value), 0);
  EXPECT_STREQ(value, "-25");
  ASSERT_EQ(db.GetFieldText(0, 0, 1043, value, sizeof value), 0);
  EXPECT_STREQ(value, "MPEG L2-44SP");
}

TEST(RecdbToolTest, ImportThenExportGivesBackTheText) {
  std::string folder = ScratchFolder("tool");
  std::string db = folder + "/Songs.db";
  std::string out = folder + "/out.tsv";
  ASSERT_EQ(RunTool(std::string("import ") + kFixture + " " + db), 0);
  ASSERT_EQ(RunTool("export " + db + " " + out), 0);
  EXPECT_EQ(ReadText(out), ReadText(kFixture));
  EXPECT_EQ(RunTool("dump " + db + " 2"), 0);
  EXPECT_EQ(RunTool("--help"), 0);
  EXPECT_EQ(RunTool("frobnicate"), 2);
  EXPECT_EQ(RunTool("import --type 2 " + out + " " + db), 2);
  EXPECT_EQ(RunTool("dump " + folder + "/missing.db"), 1);
  EXPECT_EQ(RunTool("import " + folder + "/missing.tsv " + db), 1);
}

// The recovery path works for the older catalogue type: its export names
// its own fields, and importing that text builds the older type again, row
// for row the same.
TEST(RecdbToolTest, OlderTypeRoundTripsThroughText) {
  std::string folder = ScratchFolder("older");
  std::string db = folder + "/Songs.db";
  {
    SongsDatabase older(nullptr);
    ASSERT_EQ(older.SelectType(0), 1);
    const char* rows[][4] = {{"Anna", "a.mp2", "12/05", "XYZ"}, {"Bo", "b.mp2", "", "Q"}};
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(older.AddRecord(), 0);
      ASSERT_EQ(older.SetFieldText(0, i, kSongArtist, rows[i][0]), 0);
      ASSERT_EQ(older.SetFieldText(0, i, kSongFile, rows[i][1]), 0);
      ASSERT_EQ(older.SetFieldText(0, i, 1014, rows[i][2]), 0);
      ASSERT_EQ(older.SetFieldText(0, i, 1016, rows[i][3]), 0);
      ASSERT_EQ(older.SetFieldText(0, i, 1015, "7"), 0);
      ASSERT_EQ(older.SetFieldText(0, i, 1022, "3:25.500"), 0);
    }
    ASSERT_EQ(older.Save(db.c_str(), 0), 0);
  }
  std::string first = folder + "/first.tsv";
  std::string again = folder + "/again.db";
  std::string second = folder + "/second.tsv";
  ASSERT_EQ(RunTool("export " + db + " " + first), 0);
  EXPECT_EQ(ReadText(first).compare(0, 7, "Artist\t"), 0);
  EXPECT_NE(ReadText(first).find("\tSES\t"), std::string::npos);
  ASSERT_EQ(RunTool("import " + first + " " + again), 0);
  ASSERT_EQ(RunTool("export " + again + " " + second), 0);
  EXPECT_EQ(ReadText(second), ReadText(first));
  SongsDatabase back(nullptr);
  ASSERT_EQ(back.Load(again.c_str()), 0);
  EXPECT_EQ(back.typeIndex(), 0);
  EXPECT_STREQ(back.typeName(), "Orvo Songs 1.0");
  EXPECT_EQ(back.fixedPartSize(), 61);
  // The record bytes are the same as the original's.
  SongsDatabase original(nullptr);
  ASSERT_EQ(original.Load(db.c_str()), 0);
  ASSERT_EQ(back.recordCount(0), original.recordCount(0));
  for (int i = 0; i < back.recordCount(0); ++i) {
    ByteSpan a = original.RecordBytes(0, i);
    ByteSpan b = back.RecordBytes(0, i);
    ASSERT_EQ(a.size, b.size) << i;
    EXPECT_EQ(std::memcmp(a.data, b.data, a.size), 0) << i;
  }
  // --type 1 reads the same header as the current type, which lacks SES.
  EXPECT_EQ(RunTool("import --type 1 " + first + " " + folder + "/t1.db"), 1);
}

// Nothing is written in place or over an input, and a value a field does not
// take stops the import unless --lenient is given.
TEST(RecdbToolTest, WritesNothingInPlace) {
  std::string folder = ScratchFolder("in-place");
  std::string db = folder + "/X.db";
  ASSERT_EQ(RunTool(std::string("import ") + kFixture + " " + db), 0);
  std::vector<uint8_t> kept = ReadBytes(db);
  for (const char* name : {"X.bak", "X.$$$"}) {
    std::string path = folder + "/" + name;
    WriteBytes(path, kept);
    EXPECT_EQ(RunTool(std::string("import ") + kFixture + " " + Quote(path)), 1) << name;
    EXPECT_EQ(ReadBytes(path), kept) << name;
  }
  std::filesystem::create_directories(folder + "/Dir.db");
  EXPECT_EQ(RunTool(std::string("import ") + kFixture + " " + folder + "/Dir.db"), 1);
  EXPECT_TRUE(std::filesystem::is_directory(folder + "/Dir.db"));
  EXPECT_EQ(RunTool("export " + db + " " + db), 1);
  EXPECT_EQ(RunTool("export " + db + " " + folder + "/./X.db"), 1);
  EXPECT_EQ(RunTool("export " + db + " " + folder + "/Dir.db"), 1);
  EXPECT_EQ(ReadBytes(db), kept);

  std::string bad = folder + "/bad.tsv";
  WriteText(bad, "Artist\tVote\nA\t999\n");
  std::string strict = folder + "/strict.db";
  EXPECT_EQ(RunTool("import " + bad + " " + strict), 1);
  EXPECT_FALSE(std::filesystem::exists(strict));
  EXPECT_EQ(RunTool("import --lenient " + bad + " " + strict), 0);
  EXPECT_TRUE(std::filesystem::exists(strict));
  // Only the expected files are left: no temporary file of the export.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 6);  // X.db X.bak X.$$$ Dir.db bad.tsv strict.db
}

}  // namespace
