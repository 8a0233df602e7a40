// Huffman decoding of the big-values and count1 regions.
#include "mpegdec/layer3_lines.h"

#include <algorithm>
#include <cstring>

#include "mpegdec/bit_cache.h"
#include "mpegdec/huffman_tables.h"

namespace mpegdec {

namespace {

// Pairs of lines [line, end) with a table without linbits: at most 19 + 2 bits
// per pair. Returns the line where decoding stopped: end, or with kChecked the
// first pair that runs past bit `limit`, which is set to 0 and not kept.
template <bool kChecked>
int DecodePairs(BitCache& bc, const HuffmanTable& table, int line, int end, int32_t* q, int limit) {
  for (; line < end; line += 2) {
    if (bc.bits < 21) bc.Refill();
    uint32_t code = HuffmanDecode(table, bc.Peek24());
    bc.Skip(HuffmanCodeLength(code));
    q[line] = bc.Signed(HuffmanCodeX(code));
    q[line + 1] = bc.Signed(HuffmanCodeY(code));
    if (kChecked && bc.Used() > limit) {
      q[line] = q[line + 1] = 0;
      return line;
    }
  }
  return end;
}

// Pairs with linbits: a value of 15 takes linbits more; at most 19 + 2 x 14
// bits per pair. Returns as DecodePairs.
template <bool kChecked>
int DecodePairsLinbits(BitCache& bc, const HuffmanTable& table, int line, int end, int32_t* q, int limit) {
  const int linbits = table.linbits;
  for (; line < end; line += 2) {
    if (bc.bits < 47) bc.Refill();
    uint32_t code = HuffmanDecode(table, bc.Peek24());
    bc.Skip(HuffmanCodeLength(code));
    int32_t x = HuffmanCodeX(code);
    int32_t y = HuffmanCodeY(code);
    if (x == 15) x += static_cast<int32_t>(bc.Read(linbits));
    x = bc.Signed(x);
    if (y == 15) y += static_cast<int32_t>(bc.Read(linbits));
    q[line] = x;
    q[line + 1] = bc.Signed(y);
    if (kChecked && bc.Used() > limit) {
      q[line] = q[line + 1] = 0;
      return line;
    }
  }
  return end;
}

// The big-values pairs of the three regions ending at ends[]. Returns the line
// where decoding stopped, as DecodePairs.
template <bool kChecked>
int DecodeBigValues(BitCache& bc, const GranuleInfo& g, const int (&ends)[3], int32_t* q, int limit) {
  int line = 0;
  for (int region = 0; region < 3; ++region) {
    const HuffmanTable& table = HuffmanPairTable(g.table_select[region]);
    const int end = ends[region];
    if (line >= end) continue;
    int stop = end;
    if (table.count == 0) {
      // Pairs of zeros, nothing read.
      std::memset(q + line, 0, sizeof(int32_t) * static_cast<size_t>(end - line));
    } else if (table.linbits == 0) {
      stop = DecodePairs<kChecked>(bc, table, line, end, q, limit);
    } else {
      stop = DecodePairsLinbits<kChecked>(bc, table, line, end, q, limit);
    }
    if (stop < end) return stop;
    line = end;
  }
  return line;
}

}  // namespace

int DecodeSpectrum(RingReader& reader, int part3Bits, const GranuleInfo& g, const L3BandTable& bands,
                   int id, int32_t q[kL3SpectrumSize]) {
  if (part3Bits <= 0) {
    std::memset(q, 0, sizeof(int32_t) * kL3SpectrumSize);
    return 0;
  }
  BitCache bc(reader);
  const int bigEnd = 2 * std::min(g.big_values, 288);

  int region1;
  int region2;
  if (g.window_switching_flag) {
    region1 = g.block_type == 2 ? 36 : bands.longStart[8];
    region2 = 576;
    (void)id;
  } else {
    region1 = bands.longStart[std::min(g.region0_count + 1, kL3LongBands)];
    region2 = bands.longStart[std::min(g.region0_count + g.region1_count + 2, kL3LongBands)];
  }
  region1 = std::min(region1, bigEnd);
  region2 = std::min(std::max(region2, region1), bigEnd);
  const int ends[3] = {region1, region2, bigEnd};

  int line = DecodeBigValues<false>(bc, g, ends, q, part3Bits);
  if (bc.Used() > part3Bits) {
    // The pairs ran past the granule's bits (a damaged granule, or one coded
    // with other region boundaries): decode again, keeping only the pairs that
    // end within them. There is no count1 region then.
    bc = BitCache(reader);
    line = DecodeBigValues<true>(bc, g, ends, q, part3Bits);
  }

  // Count1 quadruples while bits remain: at most 6 + 4 bits each.
  const uint16_t* quad = HuffmanQuadSigned(g.count1table_select);
  while (line < 576 && bc.Used() < part3Bits) {
    if (bc.bits < kHuffmanQuadBits) bc.Refill();
    const uint32_t entry = quad[bc.cache >> (64 - kHuffmanQuadBits)];
    bc.Skip(HuffmanQuadLength(entry));
    for (int i = 0; i < 4; ++i) q[line + i] = HuffmanQuadValue(entry, i);
    if (bc.Used() > part3Bits) {
      // The quadruple runs into the next granule's bits: it is not part of
      // this spectrum.
      q[line] = q[line + 1] = q[line + 2] = q[line + 3] = 0;
      break;
    }
    line += 4;
  }
  RingSkip(reader, bc.Used());
  if (line > 576) line = 576;
  std::memset(q + line, 0, sizeof(int32_t) * static_cast<size_t>(kL3SpectrumSize - line));
  return line;
}

}  // namespace mpegdec
