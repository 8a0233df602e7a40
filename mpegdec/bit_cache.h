// A 64-bit cache over a slot's main-data ring, for the hot bit reading of the
// layer decoders: the bit order and wrap-around of ReadRingBits (bytes modulo
// 4096), refilled eight bytes at a time. Lives for one decode call, under the
// decoder lock.
#pragma once

#include <cstdint>

#include "mpegdec/layer3_ring_reader.h"

namespace mpegdec {

// The ring's bits through a 64-bit cache, most significant first. Refill tops
// it up to at least 57 valid bits: eight bytes at once where they do not wrap
// around the ring, else byte by byte. Bits below the valid ones may already
// hold the following stream bits; a later refill ORs the same bits in again.
struct BitCache {
  const uint8_t* ring;
  uint32_t nextByte;  // counts on past the ring size; taken modulo it
  uint32_t startBit;  // bit count of the reader's position, for Used()
  uint64_t cache = 0;
  int bits = 0;       // valid bits in cache

  explicit BitCache(const RingReader& r) : ring(r.ring), nextByte(r.pos >> 3), startBit(r.pos) {
    Refill();
    int skip = static_cast<int>(r.pos & 7);
    cache <<= skip;
    bits -= skip;
  }
  void Refill() {
    uint32_t at = nextByte & (kRingBytes - 1);
    if (at <= kRingBytes - 8) {
      const uint8_t* p = ring + at;
      uint64_t word = uint64_t{p[0]} << 56 | uint64_t{p[1]} << 48 | uint64_t{p[2]} << 40 | uint64_t{p[3]} << 32 |
                      uint64_t{p[4]} << 24 | uint64_t{p[5]} << 16 | uint64_t{p[6]} << 8 | uint64_t{p[7]};
      cache |= word >> bits;
      int bytes = (63 - bits) >> 3;
      nextByte += static_cast<uint32_t>(bytes);
      bits += 8 * bytes;
    } else {
      while (bits <= 56) {
        cache |= uint64_t{ring[nextByte++ & (kRingBytes - 1)]} << (56 - bits);
        bits += 8;
      }
    }
  }
  // Bits taken since the reader's position.
  int Used() const { return static_cast<int>(nextByte * 8 - static_cast<uint32_t>(bits) - startBit); }
  uint32_t Peek24() const { return static_cast<uint32_t>(cache >> 40); }
  void Skip(int n) {
    cache <<= n;
    bits -= n;
  }
  // n = 1 to 13.
  uint32_t Read(int n) {
    uint32_t v = static_cast<uint32_t>(cache >> (64 - n));
    Skip(n);
    return v;
  }
  // n = 1 to 25, refilling first when needed.
  uint32_t Take(int n) {
    if (bits < n) Refill();
    return Read(n);
  }
  // v with the sign bit that follows a non-zero value applied; reads nothing
  // for 0. No branch on the (unpredictable) sign.
  int32_t Signed(int32_t v) {
    int present = v != 0;
    int32_t negative = -static_cast<int32_t>(static_cast<uint32_t>(cache >> 63) & static_cast<uint32_t>(present));
    cache <<= present;
    bits -= present;
    return (v ^ negative) - negative;
  }
};

}  // namespace mpegdec
