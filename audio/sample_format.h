// Sample formats of PCM audio as studios write it into WAVE files, and the two
// crossings of the audio path: bytes of any such format into float frames, and
// float frames into the 16-bit samples the encoder takes.
//
// Float samples are scaled so that full scale is 1.0: an integer sample of b
// bits is divided by 2^(b-1) (8-bit samples are unsigned, 128 is zero). Going
// back, 16-bit samples are float x 32768, rounded and clipped to the 16-bit
// range. Frames are interleaved, left then right.
//
// Pure computation over caller-owned buffers; any thread, one Requantiser per
// stream.
#pragma once

#include <cstddef>
#include <cstdint>

#include "audio/audio_result.h"

// How one sample is stored: little-endian throughout.
enum class SampleKind {
  kInteger,  // 8 bits unsigned (offset 128); 16, 24, 32 bits two's complement
  kFloat,    // IEEE 754, 32 or 64 bits
};

struct SampleFormat {
  SampleKind kind = SampleKind::kInteger;
  int bits = 16;     // 8, 16, 24, 32 for kInteger; 32, 64 for kFloat
  int channels = 2;  // 1 or 2
};

// kOk when the format is one of those above, else kUnsupportedFormat or
// kUnsupportedChannels.
AudioResult CheckSampleFormat(const SampleFormat& format);

// Bytes of one sample and of one frame (all channels); 0 for a format that
// CheckSampleFormat refuses.
size_t BytesPerSample(const SampleFormat& format);
size_t BytesPerFrame(const SampleFormat& format);

// Converts the whole frames at the start of bytes[0, size) into float frames,
// at most maxFrames of them, into out (room for maxFrames x channels floats).
// Returns the number of frames converted; the caller moves on by that number x
// BytesPerFrame. Never reads outside bytes[0, size): a frame or sample cut
// short at the end is left unread. NaN and infinite float samples become 0, so
// that nothing downstream is poisoned; finite floats beyond full scale are kept
// as they are. Returns 0 for a format that CheckSampleFormat refuses.
size_t ConvertToFloat(const SampleFormat& format, const uint8_t* bytes, size_t size, float* out,
                      size_t maxFrames);

// Whether taking a stream in this format to 16 bits drops bits, and so needs
// dither. samplesChanged says that any step between the source and the 16-bit
// output computed new sample values (a gain, resampling, a mix of the two
// channels into one). Integer sources of 16 bits or fewer that nothing changed
// fit 16 bits exactly and pass through; everything else is dithered.
bool NeedsDither(const SampleFormat& source, bool samplesChanged);

// Float samples to 16 bits, for one stream. With dither, each sample gets
// triangular (TPDF) dither of +-1 LSB peak, the sum of two independent uniform
// values of +-0.5 LSB each, from a small generator seeded by the caller, so
// that the same stream and seed give the same output every time. Without
// dither the samples are rounded to the nearest 16-bit value, which gives
// back every 16-bit source sample exactly. Either way the result is clipped
// to -32768..32767, and NaN becomes 0.
class Requantiser {
 public:
  Requantiser(bool dither, uint32_t seed);

  // Converts count samples (frames x channels) from in to out; returns how
  // many of them were clipped.
  size_t ToInt16(const float* in, size_t count, int16_t* out);

  bool dither() const { return dither_; }

 private:
  // One uniform value in [-0.5, 0.5) LSB.
  float NextUniform();

  bool dither_;
  uint32_t state_;
};
