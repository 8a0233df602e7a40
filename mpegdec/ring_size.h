// The size of a source slot's main-data ring, shared by the decoder state and
// the ring readers.
#pragma once

namespace mpegdec {

constexpr int kRingBytes = 4096;                // main-data ring of a slot
constexpr int kRingBitMask = kRingBytes * 8 - 1;

}  // namespace mpegdec
