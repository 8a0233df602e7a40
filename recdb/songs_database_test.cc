/*
 * Exercises SongsDatabase on in-memory images loaded through LoadImage: the three views BuildView
 * fills, lookup by file name regardless of case, type selection, field widths and the older type's
 * fields. Song records come from MakeSong with their Folder word overwritten, and each view is
 * read back position by position through the File field.
 */
#include "recdb/songs_database.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "recdb/test_support.h"

namespace {

std::vector<uint8_t> Song(const std::string& file, char media, uint16_t folder) {
  std::vector<uint8_t> r = MakeSong("", "", file, media);
  // Offset 79 is Folder in the type-1 table; its two bytes end at F = 81 and replace the 32767
  // that MakeSong writes.
  WriteU16Le(r.data() + 79, folder);
  return r;
}

std::string File(SongsDatabase& db, int view, int position) {
  char text[256];
  EXPECT_EQ(db.GetFieldText(view, position, kSongFile, text, sizeof text), 0);
  return text;
}

TEST(SongsViewTest, BuildsOnlineFolderAndPresentViews) {
  SongsDatabase db(nullptr);
  ImageSpec spec;
  spec.records = {
      Song("z.mp2", 'C', 0x8000 | 5),  // on line, present, in folder 5
      Song("y.mp2", 'A', 32767),       // on line
      Song("x.mp2", 'B', 0x8000 | 32767),  // CD: present, no folder
      Song("w.mp2", '*', 7),           // archived, folder 7
      Song("v.mp2", 'c', 32767),       // lower case: not on line
      Song("u.mp2", 'Z', 32767),
      Song("t.mp2", ' ', 32767),
  };
  std::vector<uint8_t> image = MakeImage(spec);
  ASSERT_EQ(db.LoadImage("mem", image.data(), image.size()), 0);
  // Media 'A' and 'C' to 'Z' count as on line, so only z, y and u reach view 2, sorted by file
  // name; view 3 keeps records whose low 15 Folder bits differ from 32767 (z, w), and view 6 those
  // with bit 15 set (z, x).
  struct Case {
    int mode, view;
    std::vector<std::string> files;
  } cases[] = {
      {1, 2, {"u.mp2", "y.mp2", "z.mp2"}},
      {2, 2, {"u.mp2", "y.mp2", "z.mp2"}},
      {0, 3, {"w.mp2", "z.mp2"}},
      {6, 6, {"x.mp2", "z.mp2"}},
  };
  for (const Case& c : cases) {
    // Modes 1 and 2 both fill view 2, since any mode other than 0 and 6 does.
    db.BuildView(c.mode);
    ASSERT_EQ(db.recordCount(c.view), static_cast<int>(c.files.size())) << c.mode;
    for (size_t i = 0; i < c.files.size(); ++i) {
      EXPECT_EQ(File(db, c.view, static_cast<int>(i)), c.files[i]) << c.mode;
    }
    EXPECT_EQ(db.currentRecord(c.view), 0);
  }
}

TEST(SongsViewTest, NoOnlineSongsGivesAnEmptyView) {
  SongsDatabase db(nullptr);
  ImageSpec spec;
  spec.records = {Song("a.mp2", 'B', 32767), Song("b.mp2", '*', 32767)};
  std::vector<uint8_t> image = MakeImage(spec);
  ASSERT_EQ(db.LoadImage("mem", image.data(), image.size()), 0);
  db.BuildView(1);
  EXPECT_EQ(db.recordCount(2), 0);
  // Neither song is on line, so view 2 stays empty and the lookup gives -1.
  EXPECT_EQ(db.FindRecord(2, kSongFile, "a.mp2"), -1);
  // An empty database leaves every view alone.
  SongsDatabase none(nullptr);
  // BuildView returns before touching any view when view 0 has no records.
  none.BuildView(1);
  EXPECT_EQ(none.recordCount(2), 0);
}

TEST(SongsViewTest, SameFileInTwoSpellingsIsFoundEitherWay) {
  SongsDatabase db(nullptr);
  ImageSpec spec;
  spec.records = {Song("Song.mp2", 'C', 32767), Song("SONG.MP2", 'D', 32767)};
  std::vector<uint8_t> image = MakeImage(spec);
  ASSERT_EQ(db.LoadImage("mem", image.data(), image.size()), 0);
  db.BuildView(1);
  ASSERT_EQ(db.recordCount(2), 2);
  // All three spellings find one of the two records, so the File lookup ignores case.
  for (const char* key : {"Song.mp2", "SONG.MP2", "song.mp2"}) {
    int p = db.FindRecord(2, kSongFile, key);
    EXPECT_TRUE(p == 0 || p == 1) << key;
  }
}

TEST(SongsTypeTest, SelectsTheTwoTypesOnly) {
  SongsDatabase db(nullptr);
  // The constructor selects type 1, whose table has 43 rows before End.
  EXPECT_STREQ(db.typeName(), "Orvo Songs 1.1");
  EXPECT_EQ(db.fieldCount(), 43);
  // Index 2 is rejected and the current type stays.
  EXPECT_EQ(db.SelectType(2), 0);
  EXPECT_STREQ(db.typeName(), "Orvo Songs 1.1");
  EXPECT_EQ(db.SelectType(0), 1);
  EXPECT_STREQ(db.typeName(), "Orvo Songs 1.0");
  EXPECT_EQ(db.fieldCount(), 31);
  EXPECT_EQ(db.SelectType(-3), 1);
  EXPECT_EQ(db.typeIndex(), 1);
  // Widths come from the next field's offset, the last from F.
  EXPECT_EQ(db.FieldWidth(db.FindField(kSongFolder)), 2);
  EXPECT_EQ(db.FieldWidth(db.FindField(1014)), 2);
  EXPECT_EQ(db.FieldWidth(db.FindField(1101)), 4);
  EXPECT_EQ(db.FieldWidth(db.FindField(kSongFile)), 0);
  EXPECT_STREQ(db.FieldName(12), "Misc. info");
}

TEST(SongsTypeTest, OlderTypeMiscIsThreeRawCharacters) {
  std::vector<std::string> texts(8);
  texts[7] = "old.mp2";
  std::vector<uint8_t> fixed(57, 0);
  // Fixed bytes start at record offset 4, so SES at offset 9 is index 5 and Media at 45 is index
  // 41; 'C' puts the song on line for view 2.
  std::memcpy(fixed.data() + 9 - 4, "XYZ", 3);
  fixed[45 - 4] = 'C';
  ImageSpec spec;
  spec.typeName = "Orvo Songs 1.0";
  spec.records = {MakeRecord(61, texts, fixed)};
  std::vector<uint8_t> image = MakeImage(spec);
  SongsDatabase db(nullptr);
  ASSERT_EQ(db.LoadImage("mem", image.data(), image.size()), 0);
  db.BuildView(1);
  // "OLD.mp2" matches the stored "old.mp2" regardless of case.
  int p = db.FindRecord(2, kSongFile, "OLD.mp2");
  ASSERT_EQ(p, 0);
  char misc[8];
  std::memset(misc, '#', sizeof misc);
  EXPECT_EQ(db.GetField(2, p, kSongMiscInfo, misc, sizeof misc), 0);
  // Only the field's 3 bytes are written; the fourth '#' shows nothing past the width is touched.
  EXPECT_EQ(std::string(misc, 4), "XYZ#");
  char text[8];
  EXPECT_EQ(db.GetFieldText(2, p, 1014, text, sizeof text), 0);  // Period "cc/cc"
  // Period is Masked at offsets 4 to 8, bytes the fixed vector leaves at zero, and these come back
  // as empty text.
  EXPECT_STREQ(text, "");
  EXPECT_EQ(db.SetFieldText(2, p, 1014, "12/05"), 0);
  EXPECT_EQ(db.GetFieldText(2, p, 1014, text, sizeof text), 0);
  EXPECT_STREQ(text, "12/05");
}

}  // namespace
