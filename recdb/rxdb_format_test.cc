/*
 * Checks the RXDB format functions against byte images and hand-computed values: header parsing
 * and building, the scrambling stream, companion file names and the consistency count. Images come
 * from MakeImage and records from MakeRecord in the test support helpers, so the header offsets
 * and record layout used here follow those builders. Table-driven tests stream each case's label
 * into the failure message, so a failing row can be told apart from the others.
 */
#include "recdb/rxdb_format.h"

#include <gtest/gtest.h>

#include <cstring>

#include "recdb/test_support.h"

namespace {

// MakeImage copies only strlen(magic) bytes into a zeroed header, so "RXDB 1.0x" puts 'x' where
// the terminator must be and "RXDB 1." is one character short; the lower-case case shows the
// comparison is exact.
TEST(RxdbHeaderTest, MagicMustBeOneOfFourWithTerminator) {
  struct Case {
    const char* magic;
    bool accepted;
  } cases[] = {
      {"RXDB 1.0", true}, {"RXDB 1.2", true}, {"RXDB 1.3", true}, {"RXDB 1.4", true},
      {"RXDB 1.1", false}, {"RXDB 1.0x", false}, {"rxdb 1.0", false}, {"RXDB 1.", false},
  };
  for (const Case& c : cases) {
    ImageSpec spec;
    spec.magic = c.magic;
    std::vector<uint8_t> image = MakeImage(spec);
    RxdbHeader header;
    EXPECT_EQ(ParseRxdbHeader(image.data(), image.size(), &header), c.accepted) << c.magic;
  }
}

TEST(RxdbHeaderTest, RoundTripKeepsEveryWord) {
  RxdbHeader h;
  h.version = RxdbVersion::k13;
  std::strcpy(h.typeName, "Orvo Songs 1.1");
  h.recordCount = 7;
  h.dataSize = 1234;
  h.classWordA = 0xA1A2A3A4;
  h.fixedPartSize = 81;
  h.variableCount = 14;
  h.layoutWord1 = 3;
  h.layoutWord2 = 4;
  h.classWordB = 0xB1B2B3B4;
  h.headerLength = 128;
  // Each reserved word gets its own byte pattern (0x01010101 up to 0x05050505), so a dropped or
  // swapped word fails the memcmp below.
  for (int i = 0; i < 5; ++i) h.reserved[i] = 0x01010101u * (i + 1);
  uint8_t bytes[kRxdbHeaderSize];
  BuildRxdbHeader(h, bytes);
  // The 25 bytes are the 8-character magic, two zero bytes filling the 10-byte magic area, the
  // 14-character type name at offset 10 and the literal's own terminator, which checks that the
  // name is followed by zero.
  EXPECT_EQ(std::memcmp(bytes, "RXDB 1.3\0\0Orvo Songs 1.1", 25), 0);
  RxdbHeader back;
  ASSERT_TRUE(ParseRxdbHeader(bytes, sizeof bytes, &back));
  EXPECT_EQ(back.version, h.version);
  EXPECT_STREQ(back.typeName, h.typeName);
  EXPECT_EQ(back.recordCount, 7);
  EXPECT_EQ(back.dataSize, 1234);
  EXPECT_EQ(back.classWordA, h.classWordA);
  EXPECT_EQ(back.classWordB, h.classWordB);
  EXPECT_EQ(back.fixedPartSize, 81);
  EXPECT_EQ(back.variableCount, 14);
  EXPECT_EQ(back.layoutWord1, 3);
  EXPECT_EQ(back.layoutWord2, 4);
  EXPECT_EQ(back.headerLength, 128u);
  EXPECT_EQ(std::memcmp(back.reserved, h.reserved, sizeof h.reserved), 0);
  // 79 is one byte short of kRxdbHeaderSize, so parsing must fail.
  EXPECT_FALSE(ParseRxdbHeader(bytes, 79, &back));
}

TEST(ScramblerTest, FollowsTheRuntimeGeneratorSeededWithOne) {
  // The first outputs of that generator from seed 1 are 41, 18467, 6334,
  // 26500, 19169: the stream is their low bytes.
  uint8_t bytes[5] = {};
  // XOR with zero bytes leaves the stream itself: 41 = 0x29, 18467 = 0x4823 gives 0x23, 6334 =
  // 0x18BE gives 0xBE, and so on.
  ScrambleBlock(bytes, sizeof bytes);
  const uint8_t expected[5] = {0x29, 0x23, 0xBE, 0x84, 0xE1};
  EXPECT_EQ(std::memcmp(bytes, expected, 5), 0);
  // In pieces it is the same stream, and applying it twice restores the bytes.
  uint8_t again[5] = {};
  Scrambler s;
  // The Scrambler keeps its state between Apply calls, so pieces of 2 and 3 bytes continue one
  // stream.
  s.Apply(again, 2);
  s.Apply(again + 2, 3);
  EXPECT_EQ(std::memcmp(again, expected, 5), 0);
  // ScrambleBlock restarts from seed 1, so XORing the same stream again brings back the zeros.
  ScrambleBlock(again, 5);
  for (uint8_t b : again) EXPECT_EQ(b, 0);
}

// The dot in "data.d" belongs to a directory, so that name gets ".bak" appended; in "a.b.c" only
// the part from the last dot is replaced.
TEST(CompanionPathTest, ReplacesTheFileNamesExtension) {
  struct Case {
    const char* path;
    const char* ext;
    const char* expected;
  } cases[] = {
      {"Songs.db", ".$$$", "Songs.$$$"},
      {"data/Songs.db", ".bak", "data/Songs.bak"},
      {"C:\\Data\\Songs.db", ".bak", "C:\\Data\\Songs.bak"},
      {"data.d/Songs", ".bak", "data.d/Songs.bak"},
      {"a.b.c", ".$$$", "a.b.$$$"},
      {"noext", ".bak", "noext.bak"},
  };
  for (const Case& c : cases) {
    char out[64];
    ASSERT_TRUE(CompanionPath(c.path, c.ext, out, sizeof out)) << c.path;
    EXPECT_STREQ(out, c.expected) << c.path;
  }
  char small[6];
  // "Songs.bak" needs 10 bytes with its terminator, more than the 6 available.
  EXPECT_FALSE(CompanionPath("Songs.db", ".bak", small, sizeof small));
}

TEST(ConsistencyTest, CountsEachViolation) {
  // Records of F = 8, V = 2.
  std::vector<uint8_t> a = MakeRecord(8, {"ab", "c"});    // 15 bytes
  // Both records are 15 bytes: the 4-byte length word, 4 fixed bytes, two 2-byte end offsets at 8
  // and 10, then 3 text bytes; record a's ends are 14 and 15.
  std::vector<uint8_t> b = MakeRecord(8, {"", "xyz"});    // 15 bytes
  std::vector<uint8_t> data = a;
  data.insert(data.end(), b.begin(), b.end());
  struct Case {
    const char* name;
    std::vector<uint32_t> offsets;
    uint32_t dataSize;
    int expected;
  } cases[] = {
      {"sound", {0, 15}, 30, 0},
      {"storage order does not matter", {15, 0}, 30, 0},
      {"last record short of the data end", {0, 15}, 31, 1},
      {"overlap", {0, 10}, 30, 2},  // 0+15 != 10, and 10+len != 30
      {"empty database", {}, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = data;
    // The buffer is grown with zeros when dataSize exceeds the 30 built bytes, as in the 31-byte
    // case whose last byte is left uncovered by any record.
    bytes.resize(c.dataSize > bytes.size() ? c.dataSize : bytes.size());
    EXPECT_EQ(CountInconsistencies(bytes.data(), c.dataSize, c.offsets.data(), c.offsets.size(), 8, 2),
              c.expected)
        << c.name;
  }
  // End offsets running backwards, and a length word below the last end.
  std::vector<uint8_t> bad = a;
  WriteU16Le(bad.data() + 10, 13);  // end[1] = 13 < end[0] = 14
  uint32_t zero = 0;
  // Only the order of the end offsets is broken; the length word still tiles the 15 bytes, so the
  // count is 1.
  EXPECT_EQ(CountInconsistencies(bad.data(), 15, &zero, 1, 8, 2), 1);
  bad = a;
  WriteU32Le(bad.data(), 12);  // length 12 < end[1] = 15, and 0 + 12 != 15
  // Length 12 makes end[1] = 15 exceed the length word and leaves the record ending at 12 instead
  // of dataSize 15, giving two counts.
  EXPECT_EQ(CountInconsistencies(bad.data(), 15, &zero, 1, 8, 2), 2);
}

}  // namespace
