// Huffman decoding of the big-values and count1 regions.
#include "mpegdec/layer3_spectrum.h"

#include <algorithm>
#include <cstring>

#include "mpegdec/huffman_tables.h"

namespace mpegdec {

namespace {

// One value of a pair: linbits extension for 15, then the sign bit.
inline int32_t FinishValue(RingReader& r, int v, int linbits) {
  if (v == 15 && linbits) v += static_cast<int>(RingRead(r, linbits));
  if (v != 0 && RingRead(r, 1)) return -v;
  return v;
}

}  // namespace

int DecodeSpectrum(RingReader& reader, int part3Bits, const GranuleInfo& g, const L3BandTable& bands,
                   int id, int32_t q[kL3SpectrumSize]) {
  std::memset(q, 0, sizeof(int32_t) * kL3SpectrumSize);
  if (part3Bits <= 0) return 0;
  const uint32_t start = reader.pos;
  const int bigEnd = 2 * std::min(g.big_values, 288);

  int region1;
  int region2;
  if (g.window_switching_flag) {
    region1 = (g.block_type == 2 && !g.mixed_block_flag) ? 36 : bands.longStart[8];
    region2 = 576;
    (void)id;
  } else {
    region1 = bands.longStart[std::min(g.region0_count + 1, kL3LongBands)];
    region2 = bands.longStart[std::min(g.region0_count + g.region1_count + 2, kL3LongBands)];
  }
  region1 = std::min(region1, bigEnd);
  region2 = std::min(std::max(region2, region1), bigEnd);
  const int ends[3] = {region1, region2, bigEnd};

  int line = 0;
  for (int region = 0; region < 3; ++region) {
    const HuffmanTable& table = HuffmanPairTable(g.table_select[region]);
    int end = ends[region];
    if (table.count == 0) {
      line = std::max(line, end);  // pairs of zeros, nothing read
      continue;
    }
    for (; line < end; line += 2) {
      const HuffmanEntry& e = HuffmanLookup(table, RingPeek32(reader) >> (32 - kHuffmanPeekBits));
      RingSkip(reader, e.length);
      q[line] = FinishValue(reader, e.x, table.linbits);
      q[line + 1] = FinishValue(reader, e.y, table.linbits);
    }
  }

  // Count1 quadruples while bits remain; the last may run past the end.
  const HuffmanTable& quad = HuffmanQuadTable(g.count1table_select);
  while (line < 576) {
    int used = static_cast<int>((reader.pos - start) & kRingBitMask);
    if (used >= part3Bits) break;
    const HuffmanEntry& e = HuffmanLookup(quad, RingPeek32(reader) >> (32 - kHuffmanPeekBits));
    RingSkip(reader, e.length);
    for (int k = 0; k < 4; ++k) {
      int v = (e.x >> (3 - k)) & 1;
      q[line + k] = v && RingRead(reader, 1) ? -1 : v;
    }
    line += 4;
  }
  if (line > 576) {
    q[576] = 0;
    q[577] = 0;
    line = 576;
  }
  return line;
}

}  // namespace mpegdec
