#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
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

// The same, keeping what the tool wrote to stderr in *err.
int RunTool(const std::string& arguments, std::string* err, const std::string& folder) {
  std::string errPath = folder + "/stderr.txt";
#if defined(_WIN32)
  std::string tool = Tool();
  for (char& c : tool) {
    if (c == '/') c = '\\';
  }
  int code = std::system(("\"" + tool + ".exe\" " + arguments + " >NUL 2>" + errPath).c_str());
#else
  int status = std::system((Tool() + " " + arguments + " >/dev/null 2>" + errPath).c_str());
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  *err = ReadText(errPath);
  std::filesystem::remove(errPath);
  return code;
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
  std::string err;
  for (const char* name : {"X.bak", "X.$$$"}) {
    std::string path = folder + "/" + name;
    WriteBytes(path, kept);
    EXPECT_EQ(RunTool(std::string("import ") + kFixture + " " + Quote(path), &err, folder), 2)
        << name;
    EXPECT_NE(err.find("may not end in .bak or .$$$"), std::string::npos) << err;
    EXPECT_EQ(ReadBytes(path), kept) << name;
  }
  std::filesystem::create_directories(folder + "/Dir.db");
  EXPECT_EQ(RunTool(std::string("import ") + kFixture + " " + folder + "/Dir.db"), 2);
  EXPECT_TRUE(std::filesystem::is_directory(folder + "/Dir.db"));
  // The export never replaces the catalogue, its backup or its temporary
  // file's name, however spelled, and says which it would replace.
  struct Case {
    std::string out;
    const char* replaced;
  } cases[] = {
      {db, "the catalogue"},
      {folder + "/./X.db", "the catalogue"},
      {folder + "/X.bak", "the catalogue's backup"},
      {folder + "/../in-place/X.$$$", "the catalogue's temporary file"},
      {folder + "/Dir.db", "a folder or a device"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunTool("export " + db + " " + Quote(c.out), &err, folder), 2) << c.out;
    EXPECT_NE(err.find(c.replaced), std::string::npos) << c.out << ": " << err;
  }
  EXPECT_EQ(ReadBytes(db), kept);
  for (const char* name : {"X.bak", "X.$$$"}) EXPECT_EQ(ReadBytes(folder + "/" + name), kept);
  // Nor does an import replace the text it reads.
  std::string text = folder + "/in.tsv";
  WriteText(text, ReadText(kFixture));
  EXPECT_EQ(RunTool("import " + text + " " + folder + "/./in.tsv", &err, folder), 2);
  EXPECT_NE(err.find("the text it is made from"), std::string::npos) << err;
  EXPECT_EQ(ReadText(text), ReadText(kFixture));
  std::filesystem::remove(text);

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

#if !defined(_WIN32)
// An export that cannot be written whole (here: no file of the tool may grow
// past 100 bytes; the header row alone is longer) fails with exit 1 and the
// system's reason, and the previous output stays as it was, with no
// temporary file beside it.
TEST(RecdbToolTest, FailedExportKeepsThePreviousFile) {
  std::string folder = ScratchFolder("export-fails");
  std::string db = folder + "/Songs.db";
  ASSERT_EQ(RunTool(std::string("import ") + kFixture + " " + db), 0);
  std::string out = folder + "/out.tsv";
  WriteText(out, "the previous export\n");
  std::string errPath = folder + "/stderr.txt";
  pid_t child = fork();
  if (child == 0) {
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err < 0 || dup2(err, 2) < 0) _exit(126);
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the tool
    struct rlimit cap = {100, 100};
    if (setrlimit(RLIMIT_FSIZE, &cap) != 0) _exit(126);
    std::string tool = Tool();
    execl(tool.c_str(), tool.c_str(), "export", db.c_str(), out.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  std::string err = ReadText(errPath);
  EXPECT_EQ(WEXITSTATUS(status), 1) << err;
  EXPECT_EQ(err, "recdb: cannot write " + out + ": " + std::strerror(EFBIG) + "\n");
  EXPECT_EQ(ReadText(out), "the previous export\n");
  std::filesystem::remove(errPath);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Songs.db", "out.tsv"}));
}
#endif

// Tabs, carriage returns and line feeds inside texts go out as escapes and
// come back through import; backslashes come back as they were, written
// doubled only where they would start an escape.
TEST(SongsTextTest, EscapesRoundTrip) {
  const struct {
    const char* text;
    const char* cell;
  } cases[] = {
      {"plain", "plain"},
      {"a\tb", "a\\tb"},
      {"line one\r\nline two\n", "line one\\r\\nline two\\n"},
      {"C:\\Music\\a.mp2", "C:\\Music\\a.mp2"},
      {"C:\\new\\track.mp2", "C:\\\\new\\\\track.mp2"},
      {"ends in \\", "ends in \\"},
      {"\\\\", "\\\\\\"},
      {"\\\t", "\\\\\\t"},
      {"literal \\t", "literal \\\\t"},
  };
  for (const auto& c : cases) {
    std::string cell;
    AppendEscapedCell(c.text, &cell);
    EXPECT_EQ(cell, c.cell) << c.text;
    EXPECT_EQ(UnescapeCell(cell), c.text) << c.cell;
  }
  // Text written before the escapes: a backslash before anything but t, r,
  // n or a backslash stays; "\t" in such a text now reads as a tab.
  EXPECT_EQ(UnescapeCell("C:\\Music\\a.mp2 \\x \\"), "C:\\Music\\a.mp2 \\x \\");
  EXPECT_EQ(UnescapeCell("C:\\temp\\a.mp2"), "C:\temp\\a.mp2");
}

TEST(RecdbToolTest, TabsAndLineBreaksSurviveExportAndImport) {
  std::string folder = ScratchFolder("escapes");
  std::string db = folder + "/Songs.db";
  const char* comments = "first line\r\nsecond\tcolumn\nC:\\new\\a.mp2 \\";
  {
    SongsDatabase songs(nullptr);
    ASSERT_EQ(songs.AddRecord(), 0);
    ASSERT_EQ(songs.SetFieldText(0, 0, kSongArtist, "Tab\tArtist"), 0);
    ASSERT_EQ(songs.SetFieldText(0, 0, kSongFile, "C:\\Music\\a.mp2"), 0);
    ASSERT_EQ(songs.SetFieldText(0, 0, 1004, comments), 0);
    ASSERT_EQ(songs.Save(db.c_str(), 0), 0);
  }
  std::string tsv = folder + "/songs.tsv";
  std::string again = folder + "/again.db";
  ASSERT_EQ(RunTool("export " + db + " " + tsv), 0);
  std::string text = ReadText(tsv);
  EXPECT_NE(text.find("Tab\\tArtist\t"), std::string::npos) << text;
  EXPECT_NE(text.find("\tC:\\Music\\a.mp2\t"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;  // header and one row
  ASSERT_EQ(RunTool("import " + tsv + " " + again), 0);
  SongsDatabase back(nullptr);
  ASSERT_EQ(back.Load(again.c_str()), 0);
  char value[400];
  ASSERT_EQ(back.GetFieldText(0, 0, kSongArtist, value, sizeof value), 0);
  EXPECT_STREQ(value, "Tab\tArtist");
  ASSERT_EQ(back.GetFieldText(0, 0, kSongFile, value, sizeof value), 0);
  EXPECT_STREQ(value, "C:\\Music\\a.mp2");
  ASSERT_EQ(back.GetFieldText(0, 0, 1004, value, sizeof value), 0);
  EXPECT_STREQ(value, comments);
}

// A text longer than its field is refused by a strict import, with its line,
// field, length and the field's limit; --lenient stores it whole, and the
// field reads as its first characters up to the limit.
TEST(RecdbToolTest, OverlongTextRefusedStrictlyStoredWholeLeniently) {
  std::string folder = ScratchFolder("overlong");
  std::string tsv = folder + "/long.tsv";
  const std::string file = std::string(290, 'f') + ".mp2";  // 294 characters; File takes 255
  WriteText(tsv, "Artist\tFile\nA\ta.mp2\nB\t" + file + "\n");
  std::string db = folder + "/Songs.db";
  std::string err;
  EXPECT_EQ(RunTool("import " + tsv + " " + db, &err, folder), 1);
  EXPECT_NE(err.find("line 3, field \"File\": text of 294 characters, longer than the field's "
                     "255"),
            std::string::npos)
      << err;
  EXPECT_FALSE(std::filesystem::exists(db));
  EXPECT_EQ(RunTool("import --lenient " + tsv + " " + db, &err, folder), 0);
  EXPECT_NE(err.find("longer than the field's 255; stored as the field took it"), std::string::npos)
      << err;
  SongsDatabase back(nullptr);
  ASSERT_EQ(back.Load(db.c_str()), 0);
  char value[400];
  ASSERT_EQ(back.GetFieldText(0, 1, kSongFile, value, sizeof value), 0);
  EXPECT_EQ(std::string(value), file.substr(0, 255));
  ByteSpan record = back.RecordBytes(0, 1);
  std::string bytes(reinterpret_cast<const char*>(record.data), record.size);
  EXPECT_NE(bytes.find(file), std::string::npos);
}

}  // namespace
