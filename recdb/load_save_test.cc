/*
 * Tests Load, LoadImage, LoadFile and Save of SongsDatabase. Load tests build byte images with
 * MakeImage from an ImageSpec and feed them to LoadImage, or write them to scratch folders and use
 * Load. They then check the result code, lastError, the layout and type taken, and whether data is
 * kept. Save tests write into folders made by ScratchFolder, then compare bytes with ReadBytes and
 * folder contents with Names. A MessageBoxRecorder in each test collects the boxes shown, which
 * checks that loading itself shows none and that ShowLastError or ShowCorruptionWarning shows
 * exactly one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/pending_file.h"
#include "recdb/songs_database.h"
#include "recdb/test_support.h"

namespace {

// Reads the artist text of the record at position in view 0; a non-zero result from GetFieldText
// is reported but does not stop the test.
std::string Artist(SongsDatabase& db, int position) {
  char text[128];
  EXPECT_EQ(db.GetFieldText(0, position, kSongArtist, text, sizeof text), 0);
  return text;
}

// The names in folder, sorted.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Sorted so that expected lists compare equal whatever order the directory iterator yields.
  std::sort(names.begin(), names.end());
  return names;
}

// Two records with artists "A" and "B", so a test can check that position 1 reads "B".
ImageSpec TwoSongs() {
  ImageSpec spec;
  spec.records = {MakeSong("A", "Title A", "a.mp2", 'C'), MakeSong("B", "Title B", "b.mp2", 'D')};
  return spec;
}

TEST(LoadTest, EachVersionTakesItsLayoutAndType) {
  // headerF and headerV go into the header, while recordF shapes the record. result, typeIndex, f
  // and v are what LoadImage should return and keep. For the 1.0 case of the current type, header
  // values 1 and 2 are ignored, and the type's own 81 and 14 are taken.
  struct Case {
    const char* name;
    const char* magic;
    const char* typeName;
    int headerF, headerV;  // written into the header
    int recordF;           // layout of the stored record
    int result, typeIndex, f, v;
  } cases[] = {
      {"1.0 current type ignores header layout", "RXDB 1.0", "Orvo Songs 1.1", 1, 2, 81, 0, 1, 81, 14},
      {"1.0 older type by name", "RXDB 1.0", "Orvo Songs 1.0", 0, 0, 61, 0, 0, 61, 8},
      {"1.0 unknown type", "RXDB 1.0", "Orvo Songs 2.0", 81, 14, 81, -6, -1, 0, 0},
      {"1.2 older type rejected", "RXDB 1.2", "Orvo Songs 1.0", 61, 8, 61, -6, -1, 0, 0},
      {"1.2 layout from header", "RXDB 1.2", "Orvo Songs 1.1", 61, 14, 61, 0, 1, 61, 14},
      {"1.3 layout from header", "RXDB 1.3", "Orvo Songs 1.1", 81, 14, 81, 0, 1, 81, 14},
      {"1.4 unscrambled when the flags say so", "RXDB 1.4", "Orvo Songs 1.1", 81, 14, 81, 0, 1, 81, 14},
  };
  for (const Case& c : cases) {
    // The number of variable texts: 8 only for the older type's 61-byte layout; every other case,
    // including "1.2 layout from header" with a 61-byte fixed part, has 14.
    int v = c.recordF == 61 && c.typeIndex == 0 ? 8 : 14;
    std::vector<std::string> texts(static_cast<size_t>(v));
    texts[0] = "Artist";
    ImageSpec spec;
    spec.magic = c.magic;
    spec.typeName = c.typeName;
    spec.fixedPartSize = c.headerF;
    spec.variableCount = c.headerV;
    spec.records = {MakeRecord(c.recordF, texts)};
    std::vector<uint8_t> image = MakeImage(spec);
    SongsDatabase db(nullptr);
    MessageBoxRecorder boxes;
    // A failure stops the whole test; each message carries the case name.
    ASSERT_EQ(db.LoadImage("mem", image.data(), image.size()), c.result) << c.name;
    EXPECT_TRUE(boxes.boxes().empty()) << c.name;
    if (c.result != 0) {
      // A failed load keeps no data, and lastError holds the code with its sign turned, e.g. 6 for
      // a result of -6.
      EXPECT_FALSE(db.hasData()) << c.name;
      EXPECT_EQ(db.lastError(), -c.result) << c.name;
      continue;
    }
    EXPECT_EQ(db.typeIndex(), c.typeIndex) << c.name;
    EXPECT_EQ(db.fixedPartSize(), c.f) << c.name;
    EXPECT_EQ(db.variableCount(), c.v) << c.name;
    EXPECT_EQ(Artist(db, 0), "Artist") << c.name;
  }
}

TEST(LoadTest, HeaderLengthPlacesTheOffsetTable) {
  // A header length of 0 is read as the plain 80 bytes. 84 makes the loader read a 4-byte flags
  // word. 128 moves the position to byte 128, so the offset table must be found there.
  for (uint32_t h : {0u, 80u, 84u, 128u}) {
    ImageSpec spec = TwoSongs();
    spec.headerLength = h;
    std::vector<uint8_t> image = MakeImage(spec);
    SongsDatabase db(nullptr);
    ASSERT_EQ(db.LoadImage("mem", image.data(), image.size()), 0) << h;
    EXPECT_EQ(db.recordCount(0), 2) << h;
    EXPECT_EQ(Artist(db, 1), "B") << h;
    EXPECT_EQ(db.consistencyErrors(), 0) << h;
  }
}

TEST(LoadTest, EmptyDatabaseHasRoomAtOnce) {
  ImageSpec spec;
  std::vector<uint8_t> image = MakeImage(spec);
  SongsDatabase db(nullptr);
  ASSERT_EQ(db.LoadImage("mem", image.data(), image.size()), 0);
  EXPECT_EQ(db.recordCount(0), 0);
  // Loading an empty image still reserves room: 0 records plus the 1000-record slack, and 0 data
  // bytes plus the 1000000-byte slack, so AddRecord succeeds at once.
  EXPECT_EQ(db.recordCapacity(), 1000);
  EXPECT_EQ(db.dataCapacity(), 1000000);
  EXPECT_EQ(db.consistencyErrors(), 0);
  EXPECT_EQ(db.AddRecord(), 0);
  EXPECT_EQ(db.recordCount(0), 1);
}

TEST(LoadTest, EveryTruncationFailsCleanly) {
  for (bool scrambled : {false, true}) {
    ImageSpec spec = TwoSongs();
    spec.scrambled = scrambled;
    spec.headerLength = scrambled ? 84 : 80;
    std::vector<uint8_t> image = MakeImage(spec);
    for (size_t n = 0; n < image.size(); ++n) {
      // A copy of exactly n bytes, so that reading past it is caught.
      std::vector<uint8_t> cut(image.begin(), image.begin() + static_cast<long>(n));
      SongsDatabase db(nullptr);
      // Any cut shorter than the 80-byte header fails as not a database (-5). Any longer cut fails
      // as corrupted (-7). In the scrambled image the cuts of 80 to 83 bytes fail because the
      // 4-byte flags word cannot be read. Longer cuts fail the size check of table and data
      // against what is left.
      int expected = n < 80 ? -5 : -7;
      EXPECT_EQ(db.LoadImage("mem", cut.data(), cut.size()), expected) << n;
      EXPECT_FALSE(db.hasData()) << n;
    }
    SongsDatabase db(nullptr);
    EXPECT_EQ(db.LoadImage("mem", image.data(), image.size()), 0);
    // The full image loads, and scrambled() follows the flags word.
    EXPECT_EQ(db.scrambled(), scrambled);
    EXPECT_EQ(Artist(db, 1), "B");
  }
}

TEST(LoadTest, ImpossibleHeadersAreCorrupt) {
  struct Case {
    const char* name;
    int64_t recordCount, dataSize;
    // The offsets case forces dataSize to 1000 and adds 1000 bytes to the image, so the size
    // checks pass. The offset 1000 then equals the data size, which the table check rejects.
    std::vector<uint32_t> offsets;
  } cases[] = {
      {"negative record count", -2, -1, {}},
      {"negative data size", -1, -5, {}},
      {"record count past the file", 0x7FFFFFFF, -1, {}},
      {"data size past the file", -1, 0x7FFFFFF0, {}},
      {"offset at the data end", -1, -1, {0, 1000}},
  };
  for (const Case& c : cases) {
    ImageSpec spec = TwoSongs();
    spec.recordCount = c.recordCount;
    spec.dataSize = c.dataSize;
    spec.offsets = c.offsets;
    if (!c.offsets.empty()) spec.dataSize = 1000;
    std::vector<uint8_t> image = MakeImage(spec);
    // Adds 1000 bytes only when offsets are given; the bool multiplies to 0 or 1.
    image.resize(image.size() + 1000 * !c.offsets.empty());
    SongsDatabase db(nullptr);
    EXPECT_EQ(db.LoadImage("mem", image.data(), image.size()), -7) << c.name;
    EXPECT_FALSE(db.hasData()) << c.name;
  }
}

TEST(LoadTest, MissingFileAndShowLastError) {
  std::string folder = ScratchFolder("missing");
  SongsDatabase db(nullptr);
  // Load records the path even when the file is missing, and ShowLastError then shows one "File
  // not found" box.
  EXPECT_EQ(db.Load((folder + "/Songs.db").c_str()), -4);
  EXPECT_STREQ(db.path(), (folder + "/Songs.db").c_str());
  MessageBoxRecorder boxes;
  db.ShowLastError();
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "File not found");
  EXPECT_EQ(boxes.boxes()[0].caption, "Error");
  // Too short to be a database, and not a database at all.
  WriteBytes(folder + "/short.db", {'R', 'X'});
  // Two bytes are shorter than the header, and 100 bytes of 'x' fail the header parse: both are
  // "not a database" (-5).
  EXPECT_EQ(db.Load((folder + "/short.db").c_str()), -5);
  std::vector<uint8_t> text(100, 'x');
  WriteBytes(folder + "/text.db", text);
  EXPECT_EQ(db.Load((folder + "/text.db").c_str()), -5);
}

TEST(LoadTest, CorruptRecordsOpenWithACountAndReadBounded) {
  std::vector<uint8_t> a = MakeSong("Alpha", "T", "a.mp2", 'C');
  std::vector<uint8_t> b = MakeSong("Beta", "T", "b.mp2", 'C');
  struct Case {
    const char* name;
    std::vector<uint32_t> offsets;
    // The length word is the first 32 bits of a record. 0x0FFFFFFF keeps its top four bits clear,
    // the bits Save strips as marks. The end entry is the 16-bit word at byte 81 of the first
    // record.
    int lengthWordOfSecond;  // -1 keeps it
    int endEntryOfFirst;     // end[0] of the first record, -1 keeps it
  } cases[] = {
      {"overlapping records", {0, 10}, -1, -1},
      {"length past the data", {0, static_cast<uint32_t>(a.size())}, 0x0FFFFFFF, -1},
      {"ends running backwards and past the record", {0, static_cast<uint32_t>(a.size())}, -1, 60000},
      {"record at the last byte", {0, static_cast<uint32_t>(a.size() + b.size() - 1)}, -1, -1},
      {"two records at one place", {0, 0}, -1, -1},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> first = a;
    std::vector<uint8_t> second = b;
    if (c.lengthWordOfSecond >= 0) WriteU32Le(second.data(), static_cast<uint32_t>(c.lengthWordOfSecond));
    if (c.endEntryOfFirst >= 0) WriteU16Le(first.data() + 81, static_cast<uint16_t>(c.endEntryOfFirst));
    ImageSpec spec;
    spec.records = {first, second};
    spec.offsets = c.offsets;
    std::vector<uint8_t> image = MakeImage(spec);
    // Only the first case also goes through a file: LoadFile shows nothing, and Load shows the
    // "File corrupted" box.
    if (&c == &cases[0]) {
      // From a file: Load is the face that shows the warning, LoadFile is not.
      std::string path = ScratchFolder("corrupt") + "/Songs.db";
      WriteBytes(path, image);
      SongsDatabase fromFile(nullptr);
      MessageBoxRecorder boxes;
      ASSERT_EQ(fromFile.LoadFile(path.c_str()), 0);
      EXPECT_TRUE(boxes.boxes().empty());
      ASSERT_EQ(fromFile.Load(path.c_str()), 0);
      ASSERT_EQ(boxes.boxes().size(), 1u);
      EXPECT_EQ(boxes.boxes()[0].caption, "File corrupted");
    }
    SongsDatabase db(nullptr);
    MessageBoxRecorder boxes;
    ASSERT_EQ(db.LoadImage("Songs.db", image.data(), image.size()), 0) << c.name;
    int errors = db.consistencyErrors();
    // Each damaged image still loads with result 0; the damage shows only as a positive count.
    EXPECT_GT(errors, 0) << c.name;
    // The engine shows nothing; the face shows the warning once.
    EXPECT_TRUE(boxes.boxes().empty()) << c.name;
    db.ShowCorruptionWarning();
    ASSERT_EQ(boxes.boxes().size(), 1u) << c.name;
    EXPECT_EQ(boxes.boxes()[0].caption, "File corrupted");
    // The warning's text carries the same count that consistencyErrors() returned.
    EXPECT_EQ(boxes.boxes()[0].text,
              "The file Songs.db\nis corrupted. " + std::to_string(errors) +
                  " errors were found.\nTry to recover it saving it as\n\"Tab delimited text\" "
                  "and reloading it.")
        << c.name;
    // Every field of every record reads and writes inside the data area.
    for (int r = 0; r < db.recordCount(0); ++r) {
      for (int f = 0; f < db.fieldCount(); ++f) {
        char text[kFieldTextSize];
        uint8_t raw[300];
        EXPECT_EQ(db.GetFieldTextByPos(0, r, f, text, sizeof text), 0);
        EXPECT_EQ(db.GetFieldByPos(0, r, f, raw, sizeof raw), 0);
        int rc = db.SetFieldTextByPos(0, r, f, "12");
        // A write may be refused as corrupted (-7) but must not fail in any other way.
        EXPECT_TRUE(rc == 0 || rc == -7) << c.name << " field " << f;
      }
    }
    // Building, sorting and searching views must also run on the damaged data.
    db.BuildView(1);
    db.SortView(0, 0, true);
    db.FindRecord(0, kSongTitle, "T");
    while (db.recordCount(0) > 0) ASSERT_EQ(db.DeleteRecord(0, db.recordCount(0) - 1), 0) << c.name;
    // Deleting from the end empties view 0; a delete in the empty view returns -9.
    EXPECT_EQ(db.DeleteRecord(0, 0), -9) << c.name;
  }
}

TEST(SaveTest, ScrambledAndPlainFilesRoundTripByteForByte) {
  std::string folder = ScratchFolder("roundtrip");
  for (bool scrambled : {false, true}) {
    ImageSpec spec = TwoSongs();
    spec.scrambled = scrambled;
    spec.headerLength = scrambled ? 84 : 80;
    // A scrambled image is written back as 1.4 with the 84-byte header. A plain image of the
    // current type is written back as 1.0, so the output matches the input exactly.
    spec.magic = scrambled ? "RXDB 1.4" : "RXDB 1.0";
    std::vector<uint8_t> image = MakeImage(spec);
    std::string in = folder + "/in.db";
    std::string out = folder + "/out.db";
    WriteBytes(in, image);
    SongsDatabase db(nullptr);
    ASSERT_EQ(db.Load(in.c_str()), 0);
    ASSERT_EQ(db.Save(out.c_str(), 0), 0);
    EXPECT_EQ(ReadBytes(out), image) << scrambled;
    // Saving view 0 under a new name also makes that name the database's path.
    EXPECT_STREQ(db.path(), out.c_str());
  }
}

TEST(SaveTest, KeepsTheBackupAndLeavesNoTemporaryFile) {
  std::string folder = ScratchFolder("backup");
  std::string path = folder + "/Songs.db";
  SongsDatabase db(nullptr);
  ASSERT_EQ(db.AddRecord(), 0);
  ASSERT_EQ(db.SetFieldText(0, 0, kSongArtist, "first"), 0);
  ASSERT_EQ(db.Save(path.c_str(), 0), 0);
  EXPECT_FALSE(db.modified());
  std::vector<uint8_t> first = ReadBytes(path);
  // The first save finds no file to back up, so no ".bak" appears, and no temporary name is left
  // behind.
  EXPECT_EQ(Names(folder), std::vector<std::string>{"Songs.db"});
  ASSERT_EQ(db.SetFieldText(0, 0, kSongArtist, "second"), 0);
  EXPECT_TRUE(db.modified());
  ASSERT_EQ(db.Save(path.c_str(), 0), 0);
  std::vector<uint8_t> second = ReadBytes(path);
  // Each save's backup is the file as the previous save left it.
  EXPECT_EQ(ReadBytes(folder + "/Songs.bak"), first);
  ASSERT_EQ(db.SetFieldText(0, 0, kSongArtist, "third"), 0);
  ASSERT_EQ(db.Save(path.c_str(), 0), 0);
  EXPECT_EQ(ReadBytes(folder + "/Songs.bak"), second);
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"Songs.bak", "Songs.db"}));
  // A database made in memory is written as version 1.0 of its type.
  EXPECT_EQ(std::memcmp(second.data(), "RXDB 1.0\0\0Orvo Songs 1.1", 25), 0);
  SongsDatabase back(nullptr);
  ASSERT_EQ(back.Load(path.c_str()), 0);
  EXPECT_EQ(Artist(back, 0), "third");
  EXPECT_EQ(back.classWordA(), 1u);
}

TEST(SaveTest, FailuresLeaveTheDatabaseFile) {
  std::string folder = ScratchFolder("failures");
  SongsDatabase db(nullptr);
  ASSERT_EQ(db.AddRecord(), 0);
  // The temporary file cannot be created.
  EXPECT_EQ(db.Save((folder + "/no/such/folder/Songs.db").c_str(), 0), -10);
  EXPECT_EQ(db.lastError(), 10);
  // The old backup cannot be replaced: the database file stays, the new data
  // waits in the temporary file.
  std::string path = folder + "/Songs.db";
  ASSERT_EQ(db.Save(path.c_str(), 0), 0);
  std::vector<uint8_t> before = ReadBytes(path);
  // A non-empty folder named Songs.bak makes the rename of the backup's second name fail, so Save
  // stops before step 3.
  std::filesystem::create_directories(folder + "/Songs.bak/inside");
  ASSERT_EQ(db.SetFieldText(0, 0, kSongArtist, "changed"), 0);
  EXPECT_EQ(db.Save(path.c_str(), 0), -15);
  EXPECT_EQ(ReadBytes(path), before);
  std::vector<std::string> names = Names(folder);
  // The three names are the kept pending file, the Songs.bak folder and Songs.db; the backup's
  // second name was deleted on failure.
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0].substr(0, 10), ".Songs.db.");
  EXPECT_TRUE(IsPendingFileName(names[0].c_str())) << names[0];
  // The pending file holds the new data: the artist went from empty to "changed", 7 bytes longer.
  EXPECT_EQ(ReadBytes(folder + "/" + names[0]).size(), ReadBytes(path).size() + 7);
  // modified stays set because Save clears it only after the final rename.
  EXPECT_TRUE(db.modified());
}

// A save never writes in place: a path that is its own temporary or backup
// companion, or a folder, is refused before anything is touched.
TEST(SaveTest, RefusesPathsItWouldWriteInPlace) {
  std::string folder = ScratchFolder("in-place");
  SongsDatabase db(nullptr);
  ASSERT_EQ(db.AddRecord(), 0);
  ASSERT_EQ(db.SetFieldText(0, 0, kSongArtist, "kept"), 0);
  ASSERT_EQ(db.Save((folder + "/X.db").c_str(), 0), 0);
  std::vector<uint8_t> kept = ReadBytes(folder + "/X.db");
  // Real files under these names, so that a refused save can be seen to leave them unchanged.
  for (const char* name : {"X.bak", "X.$$$", "bak", "Y.db.bak"}) {
    WriteBytes(folder + "/" + name, kept);
  }
  std::filesystem::create_directories(folder + "/Dir.db");
  ASSERT_EQ(db.SetFieldText(0, 0, kSongArtist, "new"), 0);
  std::vector<std::string> before = Names(folder);
  // "X.bak" and "Y.db.bak" are their own backup companion, "X.$$$" is its own temporary companion,
  // "Dir.db" is a folder, and "" is empty. Each one is refused with -10.
  for (const char* name : {"X.bak", "X.$$$", "Y.db.bak", "Dir.db", ""}) {
    std::string path = name[0] != '\0' ? folder + "/" + name : std::string();
    EXPECT_EQ(db.Save(path.c_str(), 0), -10) << name;
    EXPECT_EQ(db.lastError(), 10) << name;
    if (name[0] != '\0' && std::strcmp(name, "Dir.db") != 0) {
      EXPECT_EQ(ReadBytes(path), kept) << name;
    }
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder + "/Dir.db"));
  EXPECT_EQ(Names(folder), before);
  // The path is copied only after the checks pass, so refused saves leave it at X.db.
  EXPECT_STREQ(db.path(), (folder + "/X.db").c_str());
  // A file named without an extension gets companions with one: it is fine.
  EXPECT_EQ(db.Save((folder + "/bak").c_str(), 0), 0);
  EXPECT_EQ(ReadBytes(folder + "/bak.bak"), kept);
}

// Two objects saving the same file one after the other within one process
// use their own temporary files and leave the file and its backup whole.
TEST(SaveTest, BackupIsTheFileBeforeTheLastSave) {
  std::string folder = ScratchFolder("two-objects");
  std::string path = folder + "/Songs.db";
  SongsDatabase a(nullptr);
  SongsDatabase b(nullptr);
  ASSERT_EQ(a.AddRecord(), 0);
  ASSERT_EQ(a.SetFieldText(0, 0, kSongArtist, "a"), 0);
  ASSERT_EQ(b.AddRecord(), 0);
  ASSERT_EQ(b.SetFieldText(0, 0, kSongArtist, "b"), 0);
  ASSERT_EQ(a.Save(path.c_str(), 0), 0);
  std::vector<uint8_t> bytesA = ReadBytes(path);
  ASSERT_EQ(b.Save(path.c_str(), 0), 0);
  // b's save makes a's file the backup, and its own file the database.
  EXPECT_EQ(ReadBytes(folder + "/Songs.bak"), bytesA);
  SongsDatabase back(nullptr);
  ASSERT_EQ(back.Load(path.c_str()), 0);
  EXPECT_EQ(Artist(back, 0), "b");
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"Songs.bak", "Songs.db"}));
}

TEST(SaveTest, AnotherViewIsWrittenInItsOrder) {
  std::string folder = ScratchFolder("view");
  ImageSpec spec;
  spec.records = {MakeSong("A", "T", "c.mp2", 'C'), MakeSong("B", "T", "a.mp2", 'B'),
                  MakeSong("Cee", "T", "b.mp2", 'D')};
  std::vector<uint8_t> image = MakeImage(spec);
  std::string in = folder + "/in.db";
  WriteBytes(in, image);
  SongsDatabase db(nullptr);
  ASSERT_EQ(db.Load(in.c_str()), 0);
  db.BuildView(1);  // on-line songs by file: Cee (b.mp2), A (c.mp2)
  ASSERT_EQ(db.recordCount(2), 2);
  std::string out = folder + "/view2.db";
  // Saving view 2 writes its records in the view's order, with the offset table rebuilt from 0.
  // The database's own path stays in.db because only view 0 updates it.
  ASSERT_EQ(db.Save(out.c_str(), 2), 0);
  EXPECT_STREQ(db.path(), in.c_str());
  std::vector<uint8_t> file = ReadBytes(out);
  ASSERT_GE(file.size(), 88u);
  uint32_t len0 = static_cast<uint32_t>(spec.records[2].size());
  uint32_t len1 = static_cast<uint32_t>(spec.records[0].size());
  // The record count sits at byte 32 and the data size at byte 36. The data size is the sum of the
  // two records' sizes.
  EXPECT_EQ(ReadU32Le(file.data() + 32), 2u);
  EXPECT_EQ(ReadU32Le(file.data() + 36), len0 + len1);
  // The table starts right after the 80-byte header: the first record at 0, the second after the
  // first's length.
  EXPECT_EQ(ReadU32Le(file.data() + 80), 0u);
  EXPECT_EQ(ReadU32Le(file.data() + 84), len0);
  SongsDatabase back(nullptr);
  ASSERT_EQ(back.Load(out.c_str()), 0);
  EXPECT_EQ(Artist(back, 0), "Cee");
  EXPECT_EQ(Artist(back, 1), "A");
  EXPECT_EQ(back.consistencyErrors(), 0);
}

TEST(SaveTest, KeepsAnOlderLayoutAndClearsMarks) {
  std::string folder = ScratchFolder("layout");
  std::vector<std::string> texts(14);
  texts[0] = "Old";
  std::vector<uint8_t> record = MakeRecord(61, texts);
  // Sets mark bits in the top nibble of the length word's last byte.
  record[3] |= 0x30;  // marks in the length word
  ImageSpec spec;
  spec.magic = "RXDB 1.2";
  spec.fixedPartSize = 61;
  spec.records = {record};
  std::string in = folder + "/in.db";
  WriteBytes(in, MakeImage(spec));
  SongsDatabase db(nullptr);
  MessageBoxRecorder boxes;
  ASSERT_EQ(db.Load(in.c_str()), 0);
  // Fields at offsets 61 and beyond do not exist in this layout.
  char text[32];
  uint8_t raw[2] = {1, 1};
  EXPECT_EQ(db.GetFieldText(0, 0, kSongFolder, text, sizeof text), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(db.GetField(0, 0, kSongFolder, raw, sizeof raw), 0);
  EXPECT_EQ(raw[0] | raw[1], 0);
  // A write to a field outside the 61-byte layout returns 0 but changes nothing, as the read that
  // follows shows.
  EXPECT_EQ(db.SetFieldText(0, 0, kSongFolder, "12"), 0);
  EXPECT_EQ(db.GetFieldText(0, 0, kSongFolder, text, sizeof text), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(db.RecordBytes(0, 0).data[3] & 0xF0, 0x30);
  std::string out = folder + "/out.db";
  ASSERT_EQ(db.Save(out.c_str(), 0), 0);
  // Save clears the mark bits in memory as well as in the file.
  EXPECT_EQ(db.RecordBytes(0, 0).data[3] & 0xF0, 0);
  // Version 1.0 would take the type's layout on reading, so a database whose
  // layout differs from its type's is written as 1.2, layout in the header.
  std::vector<uint8_t> file = ReadBytes(out);
  EXPECT_EQ(std::memcmp(file.data(), "RXDB 1.2", 8), 0);
  // The fixed part size is written at byte 44. The record follows the 80-byte header and its
  // 4-byte table entry at byte 84.
  EXPECT_EQ(ReadU16Le(file.data() + 44), 61);
  EXPECT_EQ(file[84 + 3] & 0xF0, 0);
  SongsDatabase back(nullptr);
  ASSERT_EQ(back.Load(out.c_str()), 0);
  EXPECT_EQ(back.fixedPartSize(), 61);
  EXPECT_EQ(back.consistencyErrors(), 0);
  EXPECT_EQ(Artist(back, 0), "Old");
}

TEST(SaveTest, OlderTypeKeepsItsNameAndLayout) {
  std::string folder = ScratchFolder("type0");
  std::vector<std::string> texts(8);
  texts[0] = "Zero";
  ImageSpec spec;
  spec.typeName = "Orvo Songs 1.0";
  spec.records = {MakeRecord(61, texts)};
  std::string in = folder + "/in.db";
  WriteBytes(in, MakeImage(spec));
  SongsDatabase db(nullptr);
  ASSERT_EQ(db.Load(in.c_str()), 0);
  std::string out = folder + "/out.db";
  ASSERT_EQ(db.Save(out.c_str(), 0), 0);
  SongsDatabase back(nullptr);
  ASSERT_EQ(back.Load(out.c_str()), 0);
  // The older type's default layout, 61 and 8, lets the save use 1.0 with that type's name.
  // Reading the file back restores the same layout.
  EXPECT_STREQ(back.typeName(), "Orvo Songs 1.0");
  EXPECT_EQ(back.fixedPartSize(), 61);
  EXPECT_EQ(back.variableCount(), 8);
  EXPECT_EQ(Artist(back, 0), "Zero");
}

}  // namespace
