// The WAVE "fmt " chunk: what it states, and whether the WAVE reader takes
// samples so described. The probe and the WAVE reader both go through here,
// so they agree on every file. Pure functions over memory; any thread.
//
// Layout of the chunk's payload (little-endian):
//
//   OFFSET SIZE FIELD
//   0      2    format tag (1 PCM, 3 IEEE float, 0x50 / 0x55 MPEG, 0xFFFE extensible)
//   2      2    channels
//   4      4    sampling frequency in Hz
//   8      4    bytes per second
//   12     2    block align (bytes of one sample frame)
//   14     2    bits per sample (of the container)
//   16     2    cbSize: bytes of extension that follow
//   18     2    extensible: valid bits per sample
//   20     4    extensible: channel mask
//   24     16   extensible: sub-format GUID; the base GUID
//               xxxxxxxx-0000-0010-8000-00AA00389B71 carries a format tag in
//               its first two bytes
#pragma once

#include <cstddef>
#include <cstdint>

// The part of a format chunk that is looked at: the extensible form's 40 bytes.
constexpr size_t kWaveFormatBytes = 40;
constexpr uint16_t kWaveTagPcm = 1;
constexpr uint16_t kWaveTagFloat = 3;
constexpr uint16_t kWaveTagExtensible = 0xFFFE;

// What a format chunk states, field by field.
struct WaveFormat {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t frequency = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;  // of the container
  // The extensible form: tag 0xFFFE, cbSize of 22 or more and all 40 bytes.
  bool extensible = false;
  uint16_t validBits = 0;     // extensible: valid bits per sample; else bitsPerSample
  uint16_t subFormatTag = 0;  // extensible: the sub-format's tag when its GUID is
                              // the base GUID, else 0
};

// Reads the chunk's payload: size bytes at data (the whole payload or its
// first kWaveFormatBytes; nothing past size is read). Returns false when size
// is below the 16 bytes every format chunk has.
bool ParseWaveFormat(const uint8_t* data, size_t size, WaveFormat* format);

// Whether the WAVE reader takes samples in this format: 16-bit PCM, mono or
// stereo, as format tag 1, or as the extensible form with the PCM sub-format
// whose valid bits fit the container. Returns 0 or the WAVE reader's code for
// the first rule broken (wave_file.h): kWaveBadFormat, kWaveBadBits,
// kWaveBadChannels, in that order.
int WaveAcceptFormat(const WaveFormat& format);

// The same for the float pipeline, which takes every PCM format a studio
// writes: integer PCM (tag 1, or extensible with the PCM sub-format) of 8,
// 16, 24 or 32 bits, IEEE float (tag 3, or extensible with the float
// sub-format) of 32 or 64 bits; valid bits up to the container's, read as the
// container's; mono or stereo. The same codes in the same order.
int WaveAcceptStudioFormat(const WaveFormat& format);

// The samples' kind as the readers deliver them: kWaveTagPcm or kWaveTagFloat
// (plain or extensible), else the format tag as stated.
uint16_t WaveSampleTag(const WaveFormat& format);
