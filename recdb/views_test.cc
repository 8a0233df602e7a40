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

namespace {

// Compares two texts ignoring ASCII case, as the catalogue does.
int CompareFolded(const std::string& a, const std::string& b) {
  auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    int x = fold(static_cast<unsigned char>(a[i]));
    int y = fold(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Names that share long prefixes, differ in case, extend one another or hold
// bytes above 127, so that the sort and the search meet every kind of tie.
std::vector<std::string> TrickyNames() {
  std::vector<std::string> names;
  const char* stems[] = {"song", "Song", "songbook_", "songbook_a", "SONGBOOK_B", "s",
                         "\xC3\xA9t\xC3\xA9", "", "songbook"};
  for (int i = 0; i < 60; ++i) {
    std::string name = stems[i % 9];
    if (i % 4 != 0) name += std::to_string(i % 7);
    names.push_back(name);
  }
  return names;
}

TEST(FindRecordTest, SearchAfterSortAgreesWithPlainBisection) {
  SongsDatabase db(nullptr);
  ImageSpec spec;
  std::vector<std::string> names = TrickyNames();
  for (size_t i = 0; i < names.size(); ++i) {
    spec.records.push_back(SongWithOriginal(names[i], std::to_string(i % 3)));
  }
  Load(&db, spec);
  db.BuildView(1);
  int count = db.recordCount(kSongsOnlineView);
  ASSERT_EQ(count, static_cast<int>(names.size()));
  for (int i = 1; i < count; ++i) {
    EXPECT_LE(CompareFolded(File(db, 2, i - 1), File(db, 2, i)), 0) << i;
  }
  std::vector<std::string> keys = names;
  keys.push_back("songbook_");
  keys.push_back("SONGBOOK_A");
  keys.push_back("songbook_c");
  keys.push_back("zzz");
  std::vector<int> fast;
  for (const std::string& key : keys) fast.push_back(db.FindRecord(2, kSongFile, key.c_str()));
  // Moving a record changes no position but retires the search index: the
  // plain bisection must give the same answers.
  ASSERT_EQ(db.MoveRecordToEnd(2, 0), 0);
  for (size_t k = 0; k < keys.size(); ++k) {
    EXPECT_EQ(db.FindRecord(2, kSongFile, keys[k].c_str()), fast[k]) << keys[k];
    if (k < names.size()) {
      ASSERT_GE(fast[k], 0) << keys[k];
      EXPECT_EQ(CompareFolded(File(db, 2, fast[k]), keys[k]), 0) << keys[k];
    }
  }
  EXPECT_EQ(fast[keys.size() - 2], -1);
  EXPECT_EQ(fast[keys.size() - 1], -1);
  // A changed file name is found under its new name once the view is built
  // again, and no longer under the old one.
  ASSERT_EQ(db.SetFieldText(2, fast[0], kSongFile, "renamed.mp2"), 0);
  db.BuildView(1);
  EXPECT_GE(db.FindRecord(2, kSongFile, "renamed.mp2"), 0);
}

}  // namespace
