/*
 * Tests of RecordDatabase's record editing and field access, run mostly on a songs database loaded
 * from an image the test helpers build in memory. Results are checked through public reads:
 * offsets, raw record bytes, field texts, counts, current records and the modified flag. One test
 * loads a stored file instead, to delete a record after edits of overlapping records.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "recdb/songs_database.h"
#include "recdb/test_support.h"

namespace {

// A catalogue of songs named s0, s1, ... loaded from memory.
void LoadSongs(SongsDatabase* db, int count, char media = 'C') {
  ImageSpec spec;
  for (int i = 0; i < count; ++i) {
    std::string n = "s" + std::to_string(i);
    spec.records.push_back(MakeSong(n, "Title " + n, n + ".mp2", media));
  }
  std::vector<uint8_t> image = MakeImage(spec);
  ASSERT_EQ(db->LoadImage("mem", image.data(), image.size()), 0);
}

// A read failure shows up as a test failure; the text is returned either way.
std::string Text(SongsDatabase& db, int view, int position, int id) {
  char text[kFieldTextSize];
  EXPECT_EQ(db.GetFieldText(view, position, id, text, sizeof text), 0);
  return text;
}

std::vector<uint8_t> Bytes(ByteSpan s) { return {s.data, s.data + s.size}; }

TEST(VariableFieldTest, ALongerTextMovesTheRecordToTheEnd) {
  SongsDatabase db(nullptr);
  LoadSongs(&db, 3);
  std::vector<uint8_t> before0 = Bytes(db.RecordBytes(0, 0));
  std::vector<uint8_t> before1 = Bytes(db.RecordBytes(0, 1));
  std::vector<uint8_t> before2 = Bytes(db.RecordBytes(0, 2));
  int used = db.dataUsed();
  EXPECT_FALSE(db.modified());
  ASSERT_EQ(db.SetFieldText(0, 0, kSongCompilation, "0123456789"), 0);
  EXPECT_TRUE(db.modified());
  // The compilation field was empty, so ten characters add ten bytes to the data in use.
  EXPECT_EQ(db.dataUsed(), used + 10);
  ByteSpan moved = db.RecordBytes(0, 0);
  // The grown record ends at dataUsed_, so it is the last in the data.
  EXPECT_EQ(db.RecordOffset(0, 0), used + 10 - static_cast<long long>(moved.size));
  EXPECT_EQ(moved.size, before0.size() + 10);
  EXPECT_EQ(ReadU32Le(moved.data), before0.size() + 10);
  // The 14 end entries start at byte 81. The edited field is index 3, so its end and every later
  // end move by 10 while the earlier ends stay.
  for (int k = 0; k < 14; ++k) {
    int shift = k >= 3 ? 10 : 0;
    EXPECT_EQ(ReadU16Le(moved.data + 81 + 2 * k), ReadU16Le(before0.data() + 81 + 2 * k) + shift) << k;
  }
  // Record 1 slid down into the place record 0 left.
  EXPECT_EQ(db.RecordOffset(0, 1), 0);
  EXPECT_EQ(Bytes(db.RecordBytes(0, 1)), before1);
  EXPECT_EQ(Bytes(db.RecordBytes(0, 2)), before2);
  EXPECT_EQ(Text(db, 0, 0, kSongCompilation), "0123456789");
  EXPECT_EQ(Text(db, 0, 0, kSongTitle), "Title s0");
  EXPECT_EQ(Text(db, 0, 0, kSongFile), "s0.mp2");

  // The empty text makes start and end equal and shrinks the record.
  ASSERT_EQ(db.SetFieldText(0, 1, kSongArtist, ""), 0);
  ByteSpan shrunk = db.RecordBytes(0, 1);
  // The artist is variable field 0 and "s1" had two bytes; clearing it leaves its end at 109,
  // where the variable data starts.
  EXPECT_EQ(shrunk.size, before1.size() - 2);
  EXPECT_EQ(ReadU16Le(shrunk.data + 81), 109);
  EXPECT_EQ(Text(db, 0, 1, kSongArtist), "");
  EXPECT_EQ(Text(db, 0, 1, kSongTitle), "Title s1");
  // +10 from the first edit and -2 from this one.
  EXPECT_EQ(db.dataUsed(), used + 8);
}

TEST(VariableFieldTest, LongTextIsStoredWholeAndReadUpToItsSize) {
  SongsDatabase db(nullptr);
  LoadSongs(&db, 1);
  std::string longText(150, 'x');
  longText[99] = 'y';
  ASSERT_EQ(db.SetFieldText(0, 0, kSongArtist, longText.c_str()), 0);
  // 109 bytes of fixed part and end table, 150 for the artist, 8 for "Title s0" and 6 for
  // "s0.mp2".
  EXPECT_EQ(db.RecordBytes(0, 0).size, 109u + 150 + 8 + 6);
  // The text is stored whole, but the field's size caps reads at 100 characters, so the 'y' at
  // index 99 is the last one read.
  EXPECT_EQ(Text(db, 0, 0, kSongArtist), longText.substr(0, 100));
  // A small buffer gets a cut, terminated text.
  char small[5];
  EXPECT_EQ(db.GetFieldText(0, 0, kSongArtist, small, sizeof small), 0);
  EXPECT_STREQ(small, "xxxx");
}

TEST(FieldAccessTest, UnknownIdsAndRawFields) {
  SongsDatabase db(nullptr);
  LoadSongs(&db, 1);
  char text[16] = "old";
  // Fail returns the negative code: -12 comes back and 12 stays as lastError.
  EXPECT_EQ(db.GetFieldText(0, 0, 4242, text, sizeof text), -12);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(db.lastError(), 12);
  char raw[16] = "old";
  EXPECT_EQ(db.GetField(0, 0, 4242, raw, sizeof raw), -12);
  // For an unknown id GetField leaves the buffer untouched, while GetFieldText blanks it.
  EXPECT_STREQ(raw, "old");
  EXPECT_EQ(db.SetFieldText(0, 0, 4242, "x"), -12);
  EXPECT_EQ(db.SetField(0, 0, 4242, "x", 1), -12);
  EXPECT_EQ(db.FindField(4242), -12);
  // A fixed field change leaves the modified flag alone.
  int32_t flags = 0x401;
  EXPECT_EQ(db.SetField(0, 0, kSongFlags, &flags, sizeof flags), 0);
  // 0x401 formats as 1025.
  EXPECT_EQ(Text(db, 0, 0, kSongFlags), "1025");
  EXPECT_EQ(db.SetFieldText(0, 0, kSongFlags, "-7"), 0);
  int32_t back = 0;
  EXPECT_EQ(db.GetField(0, 0, kSongFlags, &back, sizeof back), 0);
  EXPECT_EQ(back, -7);
  EXPECT_FALSE(db.modified());
  // GetField of a text field gives the terminated text.
  char file[32];
  EXPECT_EQ(db.GetField(0, 0, kSongFile, file, sizeof file), 0);
  EXPECT_STREQ(file, "s0.mp2");
  // A failed conversion keeps the value.
  EXPECT_EQ(db.SetFieldText(0, 0, 1043, "MPEG L2-44SP"), 0);
  EXPECT_EQ(db.SetFieldText(0, 0, 1043, "FLAC"), 0);
  EXPECT_EQ(Text(db, 0, 0, 1043), "MPEG L2-44SP");
}

TEST(AddRecordTest, NewSongDefaults) {
  SongsDatabase db(nullptr);
  ASSERT_EQ(db.AddRecord(), 0);
  EXPECT_FALSE(db.modified());
  // These defaults come from AddRecord parsing empty text into each stored fixed field.
  EXPECT_EQ(Text(db, 0, 0, kSongFolder), "32767");
  EXPECT_EQ(Text(db, 0, 0, kSongFlags), "0");
  EXPECT_EQ(Text(db, 0, 0, kSongMedia), "");
  EXPECT_EQ(Text(db, 0, 0, kSongFile), "");
  char media[2] = {};
  EXPECT_EQ(db.GetField(0, 0, kSongMedia, media, 1), 0);
  // The raw media byte is a space, while its text reads empty.
  EXPECT_EQ(media[0], ' ');
  // A new record is only the fixed part and the end table.
  EXPECT_EQ(db.RecordBytes(0, 0).size, 109u);
}

TEST(AddRecordTest, AppendsToTheCurrentViewAndViewZeroOnly) {
  SongsDatabase db(nullptr);
  LoadSongs(&db, 3);
  db.BuildView(1);
  db.BuildView(6);  // no song is present: empty
  ASSERT_EQ(db.SelectView(2), 1);
  // With view 2 current, the new record goes into views 2 and 0 but not 6.
  ASSERT_EQ(db.AddRecord(), 0);
  EXPECT_EQ(db.recordCount(0), 4);
  EXPECT_EQ(db.recordCount(2), 4);
  EXPECT_EQ(db.recordCount(6), 0);
  EXPECT_EQ(db.currentRecord(0), 3);
  EXPECT_EQ(db.currentRecord(2), 3);
  EXPECT_EQ(db.RecordOffset(0, 3), db.RecordOffset(2, 3));
  EXPECT_EQ(db.SelectView(9), 0);
}

TEST(AddRecordTest, GrowsViewsAndDataKeepingEveryViewsOrder) {
  SongsDatabase db(nullptr);
  LoadSongs(&db, 3);
  db.BuildView(1);
  std::vector<long long> view2;
  for (int i = 0; i < 3; ++i) view2.push_back(db.RecordOffset(2, i));
  // 1004 records pass the capacity of 1003 once, and one growth of 1000 entries gives 2003.
  for (int i = 0; i < 1001; ++i) ASSERT_EQ(db.AddRecord(), 0) << i;
  EXPECT_EQ(db.recordCapacity(), 2003);
  EXPECT_EQ(db.recordCount(0), 1004);
  // View 2's entries survived the slide to its new start.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(db.RecordOffset(2, i), view2[i]) << i;
  EXPECT_EQ(Text(db, 2, 0, kSongArtist), "s0");
  // Enough texts to outgrow the data area as well.
  std::string big(60000, 'b');
  int capacity = db.dataCapacity();
  // Each 60,000-byte text moves its record to the end and grows the data by that much, 1.2 million
  // bytes in all.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(db.SetFieldText(0, i, kSongComments, big.c_str()), 0);
  EXPECT_GT(db.dataCapacity(), capacity);
  EXPECT_EQ(Text(db, 0, 1, kSongArtist), "s1");
  EXPECT_EQ(db.VerifyConsistency(), 0);
}

TEST(DeleteRecordTest, KeepsEachViewsCurrentRecord) {
  SongsDatabase db(nullptr);
  LoadSongs(&db, 5);
  db.BuildView(1);
  ASSERT_EQ(db.SelectView(2), 1);
  ASSERT_EQ(db.AddRecord(), 0);  // current record 5 in views 0 and 2
  // The deleted record was current in both views, so each index is clamped to the new last
  // position, 4.
  ASSERT_EQ(db.DeleteRecord(0, 5), 0);
  EXPECT_EQ(db.currentRecord(0), 4);
  EXPECT_EQ(db.currentRecord(2), 4);
  // Current position 4 of 5; deleting position 2 keeps the same record.
  ASSERT_EQ(db.DeleteRecord(2, 2), 0);
  EXPECT_TRUE(db.modified());
  EXPECT_EQ(db.recordCount(0), 4);
  EXPECT_EQ(db.recordCount(2), 4);
  // Current 4 was past deleted position 2, so it moves down to 3 and still names "s4".
  EXPECT_EQ(db.currentRecord(2), 3);
  EXPECT_EQ(Text(db, 2, 3, kSongArtist), "s4");
  EXPECT_EQ(Text(db, 0, 2, kSongArtist), "s3");
  EXPECT_EQ(db.VerifyConsistency(), 0);
  while (db.recordCount(2) > 0) ASSERT_EQ(db.DeleteRecord(2, 0), 0);
  // An emptied view has current record -1, and a further delete fails with kErrNeedRecord, code 9.
  EXPECT_EQ(db.currentRecord(2), -1);
  EXPECT_EQ(db.DeleteRecord(2, 0), -9);
  EXPECT_EQ(db.lastError(), 9);
  // Every record was in view 2, so all the bytes are gone.
  EXPECT_EQ(db.dataUsed(), 0);
}

// Found by rxdb_load_fuzz: two records of a file at the same offset; after
// edits that move and shrink them, an entry points past the data in use, and
// deleting that record must remove nothing outside the data.
TEST(DeleteRecordTest, EntryPastTheDataAfterEditsOfOverlappingRecords) {
  std::vector<uint8_t> image = ReadBytes("testdata/fuzz_corpus/overlap_edit_delete.db");
  ASSERT_FALSE(image.empty());
  SongsDatabase db(nullptr);
  MessageBoxRecorder boxes;
  ASSERT_EQ(db.LoadImage("mem", image.data(), image.size()), 0);
  ASSERT_EQ(db.recordCount(0), 3);
  ASSERT_EQ(db.SetFieldText(0, 0, kSongArtist, "A longer artist name than before"), 0);
  ASSERT_EQ(db.SetFieldText(0, 2, kSongFile, ""), 0);
  // The edits left entry 0 at or past dataUsed_.
  ASSERT_GE(db.RecordOffset(0, 0), db.dataUsed());
  int used = db.dataUsed();
  EXPECT_EQ(db.DeleteRecord(0, 0), 0);
  EXPECT_EQ(db.recordCount(0), 1);  // both entries of that offset go
  // RemoveBytes removes nothing for an offset past the data, yet both entries holding that offset
  // are dropped.
  EXPECT_EQ(db.dataUsed(), used);
  db.VerifyConsistency();
}

TEST(MoveRecordTest, PositionsStayAndBytesTile) {
  SongsDatabase db(nullptr);
  LoadSongs(&db, 3);
  ASSERT_EQ(db.MoveRecordToEnd(0, 0), 0);
  EXPECT_TRUE(db.modified());
  EXPECT_EQ(Text(db, 0, 0, kSongArtist), "s0");
  // Moving record 0 keeps its position, and record 1 takes offset 0.
  EXPECT_EQ(db.RecordOffset(0, 1), 0);
  EXPECT_EQ(db.VerifyConsistency(), 0);
  // Position 7 is out of range: -1 without Fail.
  EXPECT_EQ(db.MoveRecordToEnd(0, 7), -1);
}

}  // namespace
