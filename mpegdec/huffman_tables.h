// Huffman code tables of Layer III (ISO/IEC 11172-3 Annex B, Table 3-B.7) and
// the lookup of one code word.
//
// Each table is kept as a list of its code words sorted by their left-aligned
// code, with a 16-entry index keyed by the first 4 bits of the stream: entry n
// is the code word that covers the bit pattern n000..., and the code word for
// any stream starting with n lies between index[n] and index[n + 1].
//
// The decoder's lookup (HuffmanDecode) goes one step further from the index:
// for each first nibble whose candidate is longer than 4 bits there is a small
// table keyed by the next few bits (up to kHuffmanFastBits), derived from the
// sorted list, which gives the code word directly when it is at most
// 4 + that many bits long; longer code words are found by the binary search
// of HuffmanLookup within the nibble's range. The tables are constant data
// built at compile time; any thread may read them.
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

// Second-stage bits after the first nibble; code words of up to 4 + this many
// bits are resolved without a search.
constexpr int kHuffmanFastBits = 6;

// A decoded code word as HuffmanDecode gives it: length in bits 0 to 4, y in
// bits 5 to 8, x (for quadruple tables v w x y packed) in bits 9 to 12. The
// second-stage tables hold these, or kHuffmanSearch plus the index of the
// entry where the search starts.
constexpr uint32_t kHuffmanSearch = 0x8000;
constexpr int HuffmanCodeLength(uint32_t code) { return static_cast<int>(code & 31); }
constexpr int HuffmanCodeX(uint32_t code) { return static_cast<int>((code >> 9) & 15); }
constexpr int HuffmanCodeY(uint32_t code) { return static_cast<int>((code >> 5) & 15); }
constexpr uint32_t HuffmanPack(const HuffmanEntry& e) {
  return uint32_t{e.length} | uint32_t{e.y} << 5 | uint32_t{e.x} << 9;
}

struct HuffmanTable {
  const HuffmanEntry* entries;  // null for table 0 and the unused selects 4 and 14
  int count;
  int linbits;
  uint16_t index[17];  // index[16] = count - 1
  // Second stage: for first nibble n, fastBits[n] more stream bits index
  // fast[fastOffset[n] ...] (fastBits[n] is 0 when index[n] is a whole code).
  const uint16_t* fast;
  uint16_t fastOffset[16];
  uint8_t fastBits[16];
};

// Table for a big-values table_select of 0 to 31. Table 0 and the unused
// selects 4 and 14 have no entries: they stand for pairs of zeros and read
// nothing.
const HuffmanTable& HuffmanPairTable(int tableSelect);
// Quadruple table A (select 0) or B (select 1) of the count1 region.
const HuffmanTable& HuffmanQuadTable(int count1TableSelect);

// The count1 region in one step per quadruple: a code word of a quadruple
// table is at most 6 bits long and at most 4 sign bits follow it, so the next
// kHuffmanQuadBits stream bits (first bit most significant) index an entry
// that gives the bits taken, code word and signs together, and the four
// signed values v, w, x, y (each -1, 0 or 1).
constexpr int kHuffmanQuadBits = 10;
const uint16_t* HuffmanQuadSigned(int count1TableSelect);
constexpr int HuffmanQuadLength(uint32_t entry) { return static_cast<int>(entry & 15); }
// Value i (0 = v to 3 = y): two bits, two's complement.
constexpr int32_t HuffmanQuadValue(uint32_t entry, int i) {
  return static_cast<int32_t>(entry << (26 - 2 * i)) >> 30;
}

// The entry whose code is a prefix of the 24 bits in `peek` (first stream bit
// most significant). The table must have entries. Every table is a complete
// prefix code, so every pattern finds one.
// The search behind it: the largest entry from lo to the end of the nibble's
// range whose leftCode <= peek.
inline const HuffmanEntry& HuffmanSearch(const HuffmanTable& table, uint32_t peek, int lo) {
  int hi = table.index[(peek >> (kHuffmanPeekBits - 4)) + 1];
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
inline const HuffmanEntry& HuffmanLookup(const HuffmanTable& table, uint32_t peek) {
  return HuffmanSearch(table, peek, table.index[peek >> (kHuffmanPeekBits - 4)]);
}

// The code word at the start of the 24 bits in `peek`, packed as above. The
// table must have entries.
uint32_t HuffmanDecodeSearch(const HuffmanTable& table, uint32_t peek, int first);
inline uint32_t HuffmanDecode(const HuffmanTable& table, uint32_t peek) {
  unsigned nibble = peek >> (kHuffmanPeekBits - 4);
  unsigned bits = table.fastBits[nibble];
  uint32_t next = (peek >> (kHuffmanPeekBits - 4 - bits)) & ((1u << bits) - 1);
  uint32_t code = table.fast[table.fastOffset[nibble] + next];
  if (code & kHuffmanSearch) [[unlikely]] {
    return HuffmanDecodeSearch(table, peek, static_cast<int>(code & (kHuffmanSearch - 1)));
  }
  return code;
}

}  // namespace mpegdec
