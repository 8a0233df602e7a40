#include <gtest/gtest.h>

#include <cstdlib>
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

TEST(SongsTextTest, ReadThenWriteGivesTheSameText) {
  std::string text = ReadText(kFixture);
  ASSERT_FALSE(text.empty());
  SongsDatabase db(nullptr);
  std::string error;
  ASSERT_TRUE(ReadSongsText(text, db, &error)) << error;
  EXPECT_EQ(db.recordCount(0), 2);
  std::string back;
  WriteSongsText(db, 0, &back);
  EXPECT_EQ(back, text);
}

TEST(SongsTextTest, RefusesUnknownColumnsAndExtraCells) {
  SongsDatabase db(nullptr);
  std::string error;
  EXPECT_FALSE(ReadSongsText("Artist\tColour\nA\tred\n", db, &error));
  EXPECT_NE(error.find("Colour"), std::string::npos);
  EXPECT_FALSE(ReadSongsText("Artist\nA\tB\n", db, &error));
  EXPECT_FALSE(ReadSongsText("", db, &error));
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
  EXPECT_EQ(RunTool("dump " + folder + "/missing.db"), 1);
  EXPECT_EQ(RunTool("import " + folder + "/missing.tsv " + db), 1);
}

}  // namespace
