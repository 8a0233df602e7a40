// Bit readers over the header window and the current slot's main-data ring,
// the ring append and the PCM hand-off, on the decoder handed in.
#include <cstring>

#include "mpegdec/decoder_state.h"

namespace mpegdec {

MpegDecoder gDecoder;

void LoadWindow(MpegDecoder& d, int count) {
  if (count < 0) count = 0;
  // Clamping to kWindowBytes - 4 (36) keeps ReadWindowBits' four-byte read, which starts at most
  // at byte 36, inside the 40-byte window.
  if (count > kWindowBytes - 4) count = kWindowBytes - 4;
  // Zeroing the whole window first is what makes bytes past the caller's buffer read as 0.
  std::memset(d.window, 0, sizeof d.window);
  ptrdiff_t available = d.inputEnd - d.input;
  int copied = available < count ? static_cast<int>(available) : count;
  if (copied > 0) std::memcpy(d.window, d.input, static_cast<size_t>(copied));
  // The input moves by the bytes actually copied, which is less than count when the buffer ends
  // early.
  d.input += copied;
  d.windowBit = 0;
}

uint32_t ReadWindowBits(MpegDecoder& d, int n) {
  int byte = d.windowBit >> 3;
  // Past byte 36 a four-byte read would leave the window, so 0 is returned and the position is not
  // advanced.
  if (byte > kWindowBytes - 4) return 0;
  const uint8_t* b = d.window + byte;
  uint32_t word = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
  word <<= (d.windowBit & 7);
  // Example: windowBit 13, n 4 reads bytes 1 to 4, shifts left by 5, sets windowBit to 17 and
  // returns the top 4 bits; n plus the shift of up to 7 must stay within 32.
  d.windowBit += n;
  return word >> (32 - n);
}

uint32_t ReadRingBits(MpegDecoder& d, int n) {
  // Also keeps the final shift below 32 bits.
  if (n <= 0) return 0;
  const uint8_t* ring = d.slot->ring;
  uint32_t byte = static_cast<uint32_t>(d.bitPosition) >> 3;
  uint32_t word = (uint32_t{ring[byte & (kRingBytes - 1)]} << 24) |
                  (uint32_t{ring[(byte + 1) & (kRingBytes - 1)]} << 16) |
                  (uint32_t{ring[(byte + 2) & (kRingBytes - 1)]} << 8) |
                  ring[(byte + 3) & (kRingBytes - 1)];
  word <<= (d.bitPosition & 7);
  // The bit position wraps with kRingBitMask, matching the byte index taken modulo kRingBytes.
  d.bitPosition = (d.bitPosition + n) & kRingBitMask;
  return word >> (32 - n);
}

void AppendToRing(MpegDecoder& d, int length) {
  if (length <= 0) return;
  if (length > kRingBytes / 2) length = kRingBytes / 2;
  uint8_t* ring = d.slot->ring;
  ptrdiff_t available = d.inputEnd - d.input;
  int fromInput = available < length ? static_cast<int>(available) : length;
  int fill = d.ringFill & (kRingBytes - 1);
  // In at most two pieces: up to the end of the ring, then from its start.
  int first = fromInput < kRingBytes - fill ? fromInput : kRingBytes - fill;
  if (first > 0) std::memcpy(ring + fill, d.input, static_cast<size_t>(first));
  if (fromInput > first) std::memcpy(ring, d.input + first, static_cast<size_t>(fromInput - first));
  fill = (fill + fromInput) & (kRingBytes - 1);
  // Bytes beyond the caller's buffer are written as zeros, so the fill still advances by the full
  // length.
  for (int i = fromInput; i < length; ++i) {
    ring[fill] = 0;
    fill = (fill + 1) & (kRingBytes - 1);
  }
  d.input += fromInput;
  d.ringFill = fill;
}

void HandOffPcm(MpegDecoder& d) {
  // With no output nothing is written and output does not move, so the frame reports 0 samples.
  if (d.output == nullptr) return;
  if (d.channels == 1) {
    std::memcpy(d.output, d.staging, 576 * sizeof(int16_t));
    d.output += 576;
    return;
  }
  int16_t* out = d.output;
  const int16_t* left = d.staging;
  const int16_t* right = d.staging + 576;
  // Staging holds left in 0..575 and right in 576..1151; they come out as 1152 alternating left
  // and right values.
  for (int i = 0; i < 576; ++i) {
    out[2 * i] = left[i];
    out[2 * i + 1] = right[i];
  }
  d.output += 1152;
}

}  // namespace mpegdec
