// Huffman decoding of the big-values and count1 regions.
#include "mpegdec/layer3_spectrum.h"

#include <algorithm>
#include <cstring>

#include "mpegdec/huffman_tables.h"

namespace mpegdec {

namespace {

// The ring's bits through a 64-bit cache, refilled a byte at a time; `used`
// counts the bits taken since the start.
struct BitCache {
  const uint8_t* ring;
  uint32_t nextByte;
  uint64_t cache = 0;  // next bits, most significant first
  int bits = 0;        // valid bits in cache
  int used = 0;

  BitCache(const RingReader& r) : ring(r.ring), nextByte(r.pos >> 3) {
    Refill();
    Skip(static_cast<int>(r.pos & 7));
    used = 0;
  }
  void Refill() {
    while (bits <= 56) {
      cache |= uint64_t{ring[nextByte++ & (kRingBytes - 1)]} << (56 - bits);
      bits += 8;
    }
  }
  uint32_t Peek24() const { return static_cast<uint32_t>(cache >> 40); }
  void Skip(int n) {
    cache <<= n;
    bits -= n;
    used += n;
    if (bits <= 32) Refill();
  }
  // n = 1 to 13.
  uint32_t Read(int n) {
    uint32_t v = static_cast<uint32_t>(cache >> (64 - n));
    Skip(n);
    return v;
  }
};

// One value of a pair: linbits extension for 15, then the sign bit.
inline int32_t FinishValue(BitCache& r, int v, int linbits) {
  if (v == 15 && linbits) v += static_cast<int>(r.Read(linbits));
  if (v != 0 && r.Read(1)) return -v;
  return v;
}

}  // namespace

int DecodeSpectrum(RingReader& reader, int part3Bits, const GranuleInfo& g, const L3BandTable& bands,
                   int id, int32_t q[kL3SpectrumSize]) {
  std::memset(q, 0, sizeof(int32_t) * kL3SpectrumSize);
  if (part3Bits <= 0) return 0;
  BitCache bc(reader);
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
      const HuffmanEntry& e = HuffmanLookup(table, bc.Peek24());
      bc.Skip(e.length);
      q[line] = FinishValue(bc, e.x, table.linbits);
      q[line + 1] = FinishValue(bc, e.y, table.linbits);
    }
  }

  // Count1 quadruples while bits remain.
  const HuffmanTable& quad = HuffmanQuadTable(g.count1table_select);
  while (line < 576 && bc.used < part3Bits) {
    const HuffmanEntry& e = HuffmanLookup(quad, bc.Peek24());
    bc.Skip(e.length);
    for (int k = 0; k < 4; ++k) {
      int v = (e.x >> (3 - k)) & 1;
      q[line + k] = v && bc.Read(1) ? -1 : v;
    }
    if (bc.used > part3Bits) {
      // The quadruple runs into the next granule's bits: it is not part of
      // this spectrum.
      q[line] = q[line + 1] = q[line + 2] = q[line + 3] = 0;
      break;
    }
    line += 4;
  }
  RingSkip(reader, bc.used);
  if (line > 576) {
    q[576] = 0;
    q[577] = 0;
    line = 576;
  }
  return line;
}

}  // namespace mpegdec
