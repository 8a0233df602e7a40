// Checks every Layer III Huffman table: complete prefix code, each value once,
// and the indexed lookup finding every code word; the decoder's two-stage
// lookup agreeing with it.
#include "mpegdec/huffman_tables.h"

#include <gtest/gtest.h>

namespace mpegdec {
namespace {

struct TableCase {
  const char* name;
  const HuffmanTable* table;
  int values;  // number of distinct (x, y) or quadruples
  int ylen;
};

std::vector<TableCase> AllTables() {
  const int pairSizes[] = {0, 2, 3, 3, 0, 4, 4, 6, 6, 6, 8, 8, 8, 16, 0, 16};
  std::vector<TableCase> cases;
  static char names[34][16];
  for (int t = 1; t < 32; ++t) {
    if (t == 4 || t == 14) continue;
    int len = t < 16 ? pairSizes[t] : 16;
    snprintf(names[t], sizeof names[t], "table %d", t);
    cases.push_back({names[t], &HuffmanPairTable(t), len * len, len});
  }
  cases.push_back({"quad A", &HuffmanQuadTable(0), 16, 0});
  cases.push_back({"quad B", &HuffmanQuadTable(1), 16, 0});
  return cases;
}

TEST(HuffmanTables, EveryTableIsACompletePrefixCode) {
  for (const TableCase& c : AllTables()) {
    SCOPED_TRACE(c.name);
    const HuffmanTable& t = *c.table;
    ASSERT_EQ(t.count, c.values);
    // Sorted left-aligned codes must tile [0, 2^24) without gap or overlap:
    // that is a prefix code whose Kraft sum is exactly 1.
    uint64_t next = 0;
    std::vector<int> seen(256, 0);
    for (int i = 0; i < t.count; ++i) {
      const HuffmanEntry& e = t.entries[i];
      ASSERT_GE(e.length, 1);
      ASSERT_LE(e.length, kHuffmanMaxCodeLength);
      EXPECT_EQ(e.leftCode, next) << "entry " << i << " x " << int(e.x) << " y " << int(e.y);
      next = e.leftCode + (uint64_t{1} << (kHuffmanPeekBits - e.length));
      int key = c.ylen ? e.x * c.ylen + e.y : e.x;
      ASSERT_LT(key, 256);
      ++seen[key];
    }
    EXPECT_EQ(next, uint64_t{1} << kHuffmanPeekBits);
    for (int k = 0; k < c.values; ++k) EXPECT_EQ(seen[k], 1) << "value " << k;
  }
}

TEST(HuffmanTables, LookupFindsEveryCodeWordWhateverFollows) {
  const uint32_t tails[] = {0, 0xFFFFFF, 0x5A5A5A};
  for (const TableCase& c : AllTables()) {
    SCOPED_TRACE(c.name);
    const HuffmanTable& t = *c.table;
    for (int i = 0; i < t.count; ++i) {
      const HuffmanEntry& e = t.entries[i];
      uint32_t span = (uint32_t{1} << (kHuffmanPeekBits - e.length)) - 1;
      for (uint32_t tail : tails) {
        const HuffmanEntry& found = HuffmanLookup(t, e.leftCode | (tail & span));
        EXPECT_EQ(&found, &e) << "entry " << i;
      }
    }
  }
}

TEST(HuffmanTables, DecodeAgreesWithTheSearchOnEveryPrefix) {
  // Every 12-bit prefix (past the longest second stage) with two tails.
  for (const TableCase& c : AllTables()) {
    SCOPED_TRACE(c.name);
    const HuffmanTable& t = *c.table;
    for (uint32_t prefix = 0; prefix < 4096; ++prefix) {
      for (uint32_t tail : {0u, 0xFFFu}) {
        uint32_t peek = prefix << 12 | tail;
        ASSERT_EQ(HuffmanDecode(t, peek), HuffmanPack(HuffmanLookup(t, peek))) << "peek " << peek;
      }
    }
  }
}

TEST(HuffmanTables, KnownCodesOfTheStandard) {
  // Table 1: (0,0) "1", (0,1) "001", (1,0) "01", (1,1) "000".
  const HuffmanTable& t1 = HuffmanPairTable(1);
  struct {
    uint32_t bits;
    int length, x, y;
  } const cases[] = {{0b1, 1, 0, 0}, {0b001, 3, 0, 1}, {0b01, 2, 1, 0}, {0b000, 3, 1, 1}};
  for (const auto& k : cases) {
    const HuffmanEntry& e = HuffmanLookup(t1, k.bits << (kHuffmanPeekBits - k.length));
    EXPECT_EQ(e.length, k.length);
    EXPECT_EQ(e.x, k.x);
    EXPECT_EQ(e.y, k.y);
  }
  // Linbits of the shared tables.
  const int linbits[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                           1, 2, 3, 4, 6, 8, 10, 13, 4, 5, 6, 7, 8, 9, 11, 13};
  for (int t = 0; t < 32; ++t) EXPECT_EQ(HuffmanPairTable(t).linbits, linbits[t]) << "table " << t;
  EXPECT_EQ(HuffmanPairTable(0).count, 0);
  EXPECT_EQ(HuffmanPairTable(4).count, 0);
  EXPECT_EQ(HuffmanPairTable(14).count, 0);
  // Quadruple A: "1" is 0000.
  EXPECT_EQ(HuffmanLookup(HuffmanQuadTable(0), 1u << (kHuffmanPeekBits - 1)).x, 0);
  EXPECT_EQ(HuffmanLookup(HuffmanQuadTable(1), 0).x, 15);
}

// The one-step count1 entries against the code word lookup followed by one
// sign bit per non-zero value, for every pattern of the bits they key on.
TEST(HuffmanTables, SignedQuadruplesAgreeWithTheCodeAndItsSignBits) {
  for (int select = 0; select < 2; ++select) {
    const HuffmanTable& table = HuffmanQuadTable(select);
    const uint16_t* signedQuads = HuffmanQuadSigned(select);
    for (uint32_t bits = 0; bits < (1u << kHuffmanQuadBits); ++bits) {
      const uint32_t peek = bits << (kHuffmanPeekBits - kHuffmanQuadBits);
      const uint32_t code = HuffmanDecode(table, peek);
      int used = HuffmanCodeLength(code);
      const int v = HuffmanCodeX(code);
      const uint32_t entry = signedQuads[bits];
      for (int i = 0; i < 4; ++i) {
        int want = (v >> (3 - i)) & 1;
        if (want != 0) {
          if ((bits >> (kHuffmanQuadBits - 1 - used)) & 1) want = -want;
          ++used;
        }
        ASSERT_EQ(HuffmanQuadValue(entry, i), want) << "select " << select << " bits " << bits << " i " << i;
      }
      ASSERT_EQ(HuffmanQuadLength(entry), used) << "select " << select << " bits " << bits;
    }
  }
}

}  // namespace
}  // namespace mpegdec
