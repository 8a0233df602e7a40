// Huffman code tables of Layer III (ISO/IEC 11172-3 Annex B, Table 3-B.7) and
// the lookup of one code word.
//
// Each table is kept as a list of its code words sorted by their left-aligned
// code, with a 16-entry index keyed by the first 4 bits of the stream: entry n
// is the code word that covers the bit pattern n000..., and the code word for
// any stream starting with n lies between index[n] and index[n + 1]. The
// tables are constant data built at compile time; any thread may read them.
#pragma once

#include <cstdint>

namespace mpegdec {

// Code words are compared left-aligned in this many bits; no code is longer.
constexpr int kHuffmanPeekBits = 24;
constexpr int kHuffmanMaxCodeLength = 19;

struct HuffmanEntry {
  uint32_t leftCode;  // code << (kHuffmanPeekBits - length)
  uint8_t length;     // 1 to 19
  uint8_t x;          // for quadruple tables: v w x y packed as 8v + 4w + 2x + y
  uint8_t y;
};

struct HuffmanTable {
  const HuffmanEntry* entries;  // null for table 0 and the unused selects 4 and 14
  int count;
  int linbits;
  uint16_t index[17];  // index[16] = count - 1
};

// Table for a big-values table_select of 0 to 31. Table 0 and the unused
// selects 4 and 14 have no entries: they stand for pairs of zeros and read
// nothing.
const HuffmanTable& HuffmanPairTable(int tableSelect);
// Quadruple table A (select 0) or B (select 1) of the count1 region.
const HuffmanTable& HuffmanQuadTable(int count1TableSelect);

// The entry whose code is a prefix of the 24 bits in `peek` (first stream bit
// most significant). The table must have entries. Every table is a complete
// prefix code, so every pattern finds one.
inline const HuffmanEntry& HuffmanLookup(const HuffmanTable& table, uint32_t peek) {
  unsigned nibble = peek >> (kHuffmanPeekBits - 4);
  int lo = table.index[nibble];
  int hi = table.index[nibble + 1];
  // Largest lo in [lo, hi] whose leftCode <= peek.
  while (lo < hi) {
    int mid = (lo + hi + 1) >> 1;
    if (table.entries[mid].leftCode <= peek) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  return table.entries[lo];
}

}  // namespace mpegdec
