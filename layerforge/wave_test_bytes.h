// Test helpers for the WAVE files stations have: padded chunks, the
// extensible format, Broadcast WAVE and JUNK chunks in front of "fmt ".
// Tests only; builds on test_bytes.h.
#pragma once

#include <cstdint>
#include <cstring>

#include "layerforge/test_bytes.h"

// A chunk as RIFF wants it: an odd payload is followed by a pad byte.
inline Bytes PaddedChunk(const char* id, const Bytes& payload) {
  Bytes b;
  AppendChunk(&b, id, payload);
  if (payload.size() % 2 == 1) b.push_back(0);
  return b;
}

// A 40-byte extensible format chunk payload whose sub-format is the format
// tag subTag (1 = PCM, 3 = IEEE float) in the base GUID.
inline Bytes ExtensiblePayload(int subTag, int channels, uint32_t frequency, int bits, int validBits) {
  Bytes f = FormatPayload(0xFFFE, channels, frequency, bits, 24);
  f[16] = 22;  // extension size
  f[18] = static_cast<uint8_t>(validBits);
  f[20] = channels == 1 ? 0x04 : 0x03;  // speaker mask: centre, or left and right
  const uint8_t guid[16] = {0, 0, 0, 0, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  std::memcpy(f.data() + 24, guid, sizeof guid);
  f[24] = static_cast<uint8_t>(subTag);
  return f;
}

// A Broadcast WAVE extension chunk of the usual 602 bytes.
inline Bytes BextChunk() {
  Bytes payload(602, 0);
  std::memcpy(payload.data(), "Station news 07:00", 18);
  return PaddedChunk("bext", payload);
}

inline Bytes JoinBytes(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}
