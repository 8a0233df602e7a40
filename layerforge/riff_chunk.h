// What a RIFF chunk walk needs to tell chunks apart: the little-endian
// fields, the identifier check and the decision whether an odd-sized chunk is
// followed by its pad byte. Used by the probe, the WAVE reader and the format
// chunk parser. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <cstring>

// The little-endian 16- and 32-bit fields of RIFF.
inline uint16_t RiffLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t RiffLe32(const uint8_t* p) {
  return static_cast<uint32_t>(RiffLe16(p)) | (static_cast<uint32_t>(RiffLe16(p + 2)) << 16);
}

// A chunk identifier: four printable characters.
inline bool IsRiffChunkId(const uint8_t* id) {
  for (int i = 0; i < 4; ++i) {
    if (id[i] < 0x20 || id[i] > 0x7E) return false;
  }
  return true;
}

// RIFF follows an odd-sized chunk with a pad byte (0). Some writers leave it
// out: after is the 5 bytes right behind the odd chunk's payload, and the
// answer is true when the next chunk starts there, without a pad byte. That is
// so when the byte there is not 0 and an identifier starts there, while none
// starts one byte on (or the one there is a chunk the walk looks for).
inline bool RiffPadByteMissing(const uint8_t* after) {
  if (after[0] == 0 || !IsRiffChunkId(after)) return false;
  if (!IsRiffChunkId(after + 1)) return true;
  return std::memcmp(after, "data", 4) == 0 || std::memcmp(after, "fmt ", 4) == 0;
}
