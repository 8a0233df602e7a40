/*
 * Decodes little-endian PCM bytes of each supported integer and float layout into floats where
 * full scale is 1.0, and turns floats back into clipped 16-bit samples with optional triangular
 * dither. CheckSampleFormat is the gate: BytesPerSample, BytesPerFrame and ConvertToFloat return 0
 * for any format it refuses, so ReadSample only sees a checked kind and width. A Requantiser
 * carries one generator state across calls, so a stream split into blocks gets the same dither as
 * one call over all of it.
 */
#include "audio/sample_format.h"

#include <bit>
#include <cmath>

namespace {

// Assembles bytes least significant first, so the result does not depend on the host's byte order.
uint32_t Read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint64_t Read64(const uint8_t* p) {
  return static_cast<uint64_t>(Read32(p)) | (static_cast<uint64_t>(Read32(p + 4)) << 32);
}

// Sign-extends the low `bits` bits of v.
int32_t SignExtend(uint32_t v, int bits) {
  // Flipping the sign bit and then subtracting it sends the upper half of the range negative: for
  // 16 bits, 0xFFFF becomes 0x7FFF minus 0x8000, that is -1. Bits above `bits` must be clear.
  uint32_t sign = 1u << (bits - 1);
  return static_cast<int32_t>((v ^ sign) - sign);
}

float Finite(double v) { return std::isfinite(v) ? static_cast<float>(v) : 0.0f; }

float ReadSample(SampleKind kind, int bits, const uint8_t* p) {
  if (kind == SampleKind::kFloat) {
    if (bits == 32) return Finite(std::bit_cast<float>(Read32(p)));
    return Finite(std::bit_cast<double>(Read64(p)));
  }
  switch (bits) {
    case 8:
      // Unsigned with 128 as zero: byte 0 gives -1.0, byte 255 gives 127/128.
      return static_cast<float>(static_cast<int>(p[0]) - 128) * (1.0f / 128.0f);
    case 16:
      return static_cast<float>(SignExtend(p[0] | (static_cast<uint32_t>(p[1]) << 8), 16)) *
             (1.0f / 32768.0f);
    case 24: {
      uint32_t v = p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
      return static_cast<float>(SignExtend(v, 24)) * (1.0f / 8388608.0f);
    }
    default:
      // 32 bits: through double, since float cannot hold every 32-bit value.
      return static_cast<float>(static_cast<double>(static_cast<int32_t>(Read32(p))) *
                                (1.0 / 2147483648.0));
  }
}

}  // namespace

AudioResult CheckSampleFormat(const SampleFormat& format) {
  bool bitsOk = format.kind == SampleKind::kInteger ? (format.bits == 8 || format.bits == 16 ||
                                                       format.bits == 24 || format.bits == 32)
                                                    : (format.bits == 32 || format.bits == 64);
  if (!bitsOk || (format.kind != SampleKind::kInteger && format.kind != SampleKind::kFloat)) {
    return AudioResult::kUnsupportedFormat;
  }
  // Checked after the width, so a format wrong in both ways reports kUnsupportedFormat.
  if (format.channels != 1 && format.channels != 2) return AudioResult::kUnsupportedChannels;
  return AudioResult::kOk;
}

size_t BytesPerSample(const SampleFormat& format) {
  if (CheckSampleFormat(format) != AudioResult::kOk) return 0;
  return static_cast<size_t>(format.bits / 8);
}

size_t BytesPerFrame(const SampleFormat& format) {
  return BytesPerSample(format) * static_cast<size_t>(format.channels > 0 ? format.channels : 0);
}

size_t ConvertToFloat(const SampleFormat& format, const uint8_t* bytes, size_t size, float* out,
                      size_t maxFrames) {
  size_t sampleBytes = BytesPerSample(format);
  size_t frameBytes = BytesPerFrame(format);
  if (frameBytes == 0 || bytes == nullptr || out == nullptr) return 0;
  // Integer division drops a partial frame: 16-bit stereo with 10 bytes gives 2 frames, and the
  // last 2 bytes stay unread.
  size_t frames = size / frameBytes;
  if (frames > maxFrames) frames = maxFrames;
  size_t samples = frames * static_cast<size_t>(format.channels);
  for (size_t i = 0; i < samples; ++i) {
    // Interleaved samples are contiguous, so sample i starts at i x sampleBytes whatever its
    // channel.
    out[i] = ReadSample(format.kind, format.bits, bytes + i * sampleBytes);
  }
  return frames;
}

bool NeedsDither(const SampleFormat& source, bool samplesChanged) {
  if (samplesChanged) return true;
  return !(source.kind == SampleKind::kInteger && source.bits <= 16);
}

Requantiser::Requantiser(bool dither, uint32_t seed)
    : dither_(dither), state_(seed != 0 ? seed : 0x9E3779B9u) {}

float Requantiser::NextUniform() {
  // xorshift32: a full-period generator of 2^32 - 1 states, plenty for dither.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  // The top 24 bits fit a float exactly; times 2^-24 they lie in [0, 1) before the half is taken
  // off.
  return static_cast<float>(state_ >> 8) * (1.0f / 16777216.0f) - 0.5f;
}

size_t Requantiser::ToInt16(const float* in, size_t count, int16_t* out) {
  size_t clipped = 0;
  for (size_t i = 0; i < count; ++i) {
    float v = in[i] * 32768.0f;
    if (dither_) v += NextUniform() + NextUniform();
    // Checked after the dither is added, so a NaN input becomes 0 before the integer cast.
    if (std::isnan(v)) v = 0.0f;
    float r = std::nearbyint(v);
    // Infinity lands here and counts as clipped; an input of exactly -1.0 gives -32768 and is not
    // counted.
    if (r > 32767.0f) {
      r = 32767.0f;
      ++clipped;
    } else if (r < -32768.0f) {
      r = -32768.0f;
      ++clipped;
    }
    out[i] = static_cast<int16_t>(r);
  }
  return clipped;
}
