// A fast reader of a slot's main-data ring for the Layer III payload: the same
// bit order and wrap-around as ReadRingBits (bytes modulo 4096, positions
// modulo 32768), with a peek for the Huffman lookup. Callers keep the position
// in a local copy during a granule and store it back afterwards.
#pragma once

#include <cstdint>

#include "mpegdec/ring_size.h"

namespace mpegdec {

struct RingReader {
  const uint8_t* ring;  // kRingBytes bytes
  uint32_t pos;         // bit position, kept modulo 32768
};

// The 32 bits starting at the reader's position, first bit most significant.
inline uint32_t RingPeek32(const RingReader& r) {
  uint32_t byte = r.pos >> 3;
  constexpr uint32_t m = kRingBytes - 1;
  uint32_t word = (uint32_t{r.ring[byte & m]} << 24) | (uint32_t{r.ring[(byte + 1) & m]} << 16) |
                  (uint32_t{r.ring[(byte + 2) & m]} << 8) | r.ring[(byte + 3) & m];
  return word << (r.pos & 7);
}

inline void RingSkip(RingReader& r, int n) { r.pos = (r.pos + static_cast<uint32_t>(n)) & kRingBitMask; }

// n = 0 to 24 bits.
inline uint32_t RingRead(RingReader& r, int n) {
  if (n <= 0) return 0;
  uint32_t v = RingPeek32(r) >> (32 - n);
  RingSkip(r, n);
  return v;
}

}  // namespace mpegdec
