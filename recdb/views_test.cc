#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recdb/songs_database.h"
#include "recdb/test_support.h"

namespace {

std::vector<uint8_t> SongWithOriginal(const std::string& file, const std::string& original) {
  std::vector<std::string> texts(14);
  texts[7] = file;
  texts[10] = original;
  std::vector<uint8_t> fixed(77, 0);
  fixed[64 - 4] = 'C';
  return MakeRecord(81, texts, fixed);
}

void Load(SongsDatabase* db, const ImageSpec& spec) {
  std::vector<uint8_t> image = MakeImage(spec);
  ASSERT_EQ(db->LoadImage("mem", image.data(), image.size()), 0);
}

std::string File(SongsDatabase& db, int view, int position) {
  char text[256];
  EXPECT_EQ(db.GetFieldText(view, position, kSongFile, text, sizeof text), 0);
  return text;
}

TEST(SortViewTest, FileSpecAscendingDescendingAndTies) {
  SongsDatabase db(nullptr);
  ImageSpec spec;
  spec.records = {SongWithOriginal("b.mp2", "x"), SongWithOriginal("C.mp2", "x"),
                  SongWithOriginal("a.mp2", "z"), SongWithOriginal("A.MP2", "y")};
  Load(&db, spec);
  db.SortView(0, kSongsFileSortSpec, true);
  EXPECT_EQ(File(db, 0, 0), "C.mp2");
  EXPECT_EQ(File(db, 0, 1), "b.mp2");
  // Equal file names ignoring case: the next key (Original) decides, reversed.
  EXPECT_EQ(File(db, 0, 2), "a.mp2");
  EXPECT_EQ(File(db, 0, 3), "A.MP2");
  db.SortView(0, kSongsFileSortSpec, false);
  EXPECT_EQ(File(db, 0, 0), "A.MP2");
  EXPECT_EQ(File(db, 0, 1), "a.mp2");
  EXPECT_EQ(File(db, 0, 2), "b.mp2");
  EXPECT_EQ(File(db, 0, 3), "C.mp2");
  db.SortView(0, 99, false);  // no such spec: order kept
  EXPECT_EQ(File(db, 0, 0), "A.MP2");
}

TEST(FindRecordTest, BisectsAViewSortedByTheField) {
  SongsDatabase db(nullptr);
  ImageSpec spec;
  for (const char* f : {"delta.mp2", "Alpha.mp2", "charlie.mp2", "bravo.mp2", "echo"}) {
    spec.records.push_back(SongWithOriginal(f, ""));
  }
  Load(&db, spec);
  db.BuildView(1);
  struct Case {
    const char* key;
    const char* found;  // nullptr: -1
  } cases[] = {
      {"alpha.mp2", "Alpha.mp2"}, {"ALPHA.MP2", "Alpha.mp2"}, {"bravo.mp2", "bravo.mp2"},
      {"Echo", "echo"},           {"ech", nullptr},           {"echo.mp2", nullptr},
      {"delta.mp", nullptr},      {"", nullptr},              {"zulu", nullptr},
  };
  for (const Case& c : cases) {
    int p = db.FindRecord(2, kSongFile, c.key);
    if (c.found == nullptr) {
      EXPECT_EQ(p, -1) << c.key;
    } else {
      ASSERT_GE(p, 0) << c.key;
      EXPECT_EQ(File(db, 2, p), c.found) << c.key;
    }
  }
  EXPECT_EQ(db.FindRecord(2, 4242, "x"), -12);
  EXPECT_EQ(db.lastError(), 12);
  uint8_t bitrate = 16;
  EXPECT_EQ(db.FindRecord(2, 1031, &bitrate), -1);  // Custom fields are not searchable
  EXPECT_EQ(db.FindRecord(3, kSongFile, "echo"), -1);  // empty view
}

}  // namespace
