/*
 * Decodes the payload of a WAVE format chunk into a WaveFormat and judges it by two rules:
 * WaveAcceptFormat for 16-bit PCM and WaveAcceptStudioFormat for the wider integer and float set.
 * ParseWaveFormat fills the struct, and the other functions read only that struct. WaveSampleTag
 * reduces the extensible form to its sub-format's tag, and the studio rule checks that tag.
 */
#include "layerforge/wave_format.h"

#include <cstring>

#include "layerforge/riff_chunk.h"
#include "layerforge/wave_file.h"

namespace {

// The base GUID's bytes after the tag, as stored in the file.
constexpr uint8_t kBaseGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                       0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

}  // namespace

bool ParseWaveFormat(const uint8_t* data, size_t size, WaveFormat* format) {
  *format = WaveFormat{};
  if (size < 16) return false;
  format->formatTag = RiffLe16(data);
  format->channels = RiffLe16(data + 2);
  format->frequency = RiffLe32(data + 4);
  // Bytes per second at offset 8 are not kept.
  format->blockAlign = RiffLe16(data + 12);
  format->bitsPerSample = RiffLe16(data + 14);
  format->validBits = format->bitsPerSample;
  // The 40-byte check keeps the reads at offsets 18, 24 and 26..39 inside the buffer. A cbSize of
  // 20 or a 39-byte payload leaves the plain form.
  if (format->formatTag == kWaveTagExtensible && size >= kWaveFormatBytes && RiffLe16(data + 16) >= 22) {
    format->extensible = true;
    format->validBits = RiffLe16(data + 18);
    // If these bytes do not match, subFormatTag stays 0 while extensible is still true.
    if (std::memcmp(data + 26, kBaseGuidTail, sizeof kBaseGuidTail) == 0) {
      format->subFormatTag = RiffLe16(data + 24);
    }
  }
  return true;
}

int WaveAcceptFormat(const WaveFormat& format) {
  // The valid bits of a 16-bit container may be fewer; they still read as
  // 16-bit samples.
  bool pcm = format.formatTag == kWaveTagPcm ||
             (format.extensible && format.subFormatTag == kWaveTagPcm && format.validBits <= format.bitsPerSample);
  // Plain tag 1 always passes here, because validBits equals bitsPerSample. An extensible 16-bit
  // container with 20 valid bits fails as kWaveBadFormat.
  if (!pcm) return kWaveBadFormat;
  if (format.bitsPerSample != 16) return kWaveBadBits;
  if (format.channels != 1 && format.channels != 2) return kWaveBadChannels;
  return 0;
}

uint16_t WaveSampleTag(const WaveFormat& format) {
  // The fallback is the stated tag 0xFFFE, which the studio rule refuses as kWaveBadFormat.
  if (format.extensible && format.validBits <= format.bitsPerSample &&
      (format.subFormatTag == kWaveTagPcm || format.subFormatTag == kWaveTagFloat)) {
    return format.subFormatTag;
  }
  return format.formatTag;
}

int WaveAcceptStudioFormat(const WaveFormat& format) {
  uint16_t tag = WaveSampleTag(format);
  int bits = format.bitsPerSample;
  if (tag == kWaveTagPcm) {
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return kWaveBadBits;
  } else if (tag == kWaveTagFloat) {
    if (bits != 32 && bits != 64) return kWaveBadBits;
  } else {
    return kWaveBadFormat;
  }
  if (format.channels != 1 && format.channels != 2) return kWaveBadChannels;
  return 0;
}
