// What a conversion may add to the plain WAVE-to-MPEG encoding of
// EncodeWaveToMpegAs: a feed that turns the file's bytes into the 16-bit
// frames the encoder takes (any sample format, gain, resampling, dither), a
// tap that sees every frame entering the encoder (the loudness meter), and
// the header flags of the encoder profile. Without extras the encoding is
// what it always was: 16-bit WAVE, channels folded or spread, today's flags.
//
// Interfaces only; the objects belong to the caller and are used on the
// calling thread.
#pragma once

#include <cstddef>
#include <cstdint>

struct WaveFile;

class SampleFeed {
 public:
  virtual ~SampleFeed() = default;
  // The frequency of the frames Fill hands out.
  virtual int OutputFrequency() const = 0;
  // Reads on from in (opened by WaveOpenStudioRead) and places up to
  // maxFrames frames of the output's channels at out. Returns the frames
  // placed, fewer than maxFrames only at the end of the input; 0 at the end;
  // -1 when reading fails (WaveLastError tells why).
  virtual long Fill(WaveFile* in, int16_t* out, size_t maxFrames) = 0;
};

class SampleTap {
 public:
  virtual ~SampleTap() = default;
  // frames interleaved frames of channels samples, as they enter the encoder.
  virtual void Take(const int16_t* samples, size_t frames, int channels) = 0;
};

// Header flags of the encoded stream. The defaults are today's: CRC off, the
// copyright bit set, the original bit clear, padding as the frequency needs.
struct EncoderFlags {
  bool crc = false;
  bool copyright = true;
  bool original = false;
  bool padding = true;
};

struct EncodeExtras {
  SampleFeed* feed = nullptr;  // null: 16-bit WAVE, read as it always was
  SampleTap* tap = nullptr;    // null: nobody looks
  EncoderFlags flags;
};
