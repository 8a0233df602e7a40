// The format chunk parser and today's acceptance rules: what a chunk states,
// field by field, and which rule the reader names when it refuses one.
#include "layerforge/wave_format.h"

#include <gtest/gtest.h>

#include <vector>

#include "layerforge/wave_file.h"
#include "layerforge/wave_test_bytes.h"

namespace {

// Sets only the low byte of cbSize at offset 16, which is enough for values below 256.
Bytes WithCbSize(Bytes f, int cbSize) {
  f[16] = static_cast<uint8_t>(cbSize);
  return f;
}

// Offset 30 lies inside the compared bytes 26..39. The parse keeps extensible true but reports
// subFormatTag 0.
Bytes OtherGuid(Bytes f) {
  f[30] = 0x11;  // one byte of the base GUID's tail changed
  return f;
}

// Drops the trailing bytes. At 39 bytes the extensible tag stays, but the 40-byte test fails, so
// the chunk parses as the plain form.
Bytes Truncated(Bytes f, size_t size) {
  f.resize(size);
  return f;
}

// Each row checks every parsed field and the 16-bit PCM rule's verdict, including which rule is
// named first.
TEST(WaveFormat, ParsesAndAcceptsByTodaysRules) {
  struct Case {
    const char* name;
    Bytes payload;
    bool parsed;
    uint16_t tag, channels;
    uint32_t frequency;
    uint16_t blockAlign, bits;
    bool extensible;
    uint16_t validBits, subFormatTag;
    int accepted;
  };
  // Expected blockAlign is channels times container bytes, for example 2 × 24 / 8 = 6. The 15-byte
  // row expects all zeros and kWaveBadFormat, because a zero tag is not PCM.
  const Case cases[] = {
      {"PCM 16-bit stereo", FormatPayload(1, 2, 44100, 16), true, 1, 2, 44100, 4, 16, false, 16, 0, 0},
      {"PCM 16-bit mono 48 kHz", FormatPayload(1, 1, 48000, 16), true, 1, 1, 48000, 2, 16, false, 16, 0, 0},
      {"PCM 24-bit", FormatPayload(1, 2, 48000, 24), true, 1, 2, 48000, 6, 24, false, 24, 0, kWaveBadBits},
      {"PCM six channels", FormatPayload(1, 6, 48000, 16), true, 1, 6, 48000, 12, 16, false, 16, 0,
       kWaveBadChannels},
      {"PCM no channels", FormatPayload(1, 0, 48000, 16), true, 1, 0, 48000, 0, 16, false, 16, 0, kWaveBadChannels},
      {"IEEE float", FormatPayload(3, 2, 48000, 32), true, 3, 2, 48000, 8, 32, false, 32, 0, kWaveBadFormat},
      {"MPEG in RIFF", FormatPayload(0x55, 2, 44100, 0), true, 0x55, 2, 44100, 0, 0, false, 0, 0, kWaveBadFormat},
      {"extensible PCM", ExtensiblePayload(1, 2, 44100, 16, 16), true, 0xFFFE, 2, 44100, 4, 16, true, 16, 1, 0},
      {"extensible PCM, fewer valid bits", ExtensiblePayload(1, 1, 32000, 16, 12), true, 0xFFFE, 1, 32000, 2, 16,
       true, 12, 1, 0},
      {"extensible PCM, more valid bits than the container", ExtensiblePayload(1, 2, 44100, 16, 20), true, 0xFFFE,
       2, 44100, 4, 16, true, 20, 1, kWaveBadFormat},
      {"extensible PCM 24-bit", ExtensiblePayload(1, 2, 48000, 24, 24), true, 0xFFFE, 2, 48000, 6, 24, true, 24, 1,
       kWaveBadBits},
      {"extensible float", ExtensiblePayload(3, 2, 48000, 32, 32), true, 0xFFFE, 2, 48000, 8, 32, true, 32, 3,
       kWaveBadFormat},
      {"extensible, another GUID", OtherGuid(ExtensiblePayload(1, 2, 44100, 16, 16)), true, 0xFFFE, 2, 44100, 4, 16,
       true, 16, 0, kWaveBadFormat},
      {"extensible tag, cbSize 20", WithCbSize(ExtensiblePayload(1, 2, 44100, 16, 16), 20), true, 0xFFFE, 2, 44100,
       4, 16, false, 16, 0, kWaveBadFormat},
      {"extensible tag, 39 bytes", Truncated(ExtensiblePayload(1, 2, 44100, 16, 16), 39), true, 0xFFFE, 2, 44100, 4,
       16, false, 16, 0, kWaveBadFormat},
      {"16 bytes", Truncated(FormatPayload(1, 2, 8000, 16), 16), true, 1, 2, 8000, 4, 16, false, 16, 0, 0},
      {"15 bytes", Truncated(FormatPayload(1, 2, 8000, 16), 15), false, 0, 0, 0, 0, 0, false, 0, 0, kWaveBadFormat},
  };
  // SCOPED_TRACE puts the row's name into any failure message from the checks below.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Exactly the payload's bytes in a buffer of its own, so ASan sees any
    // read past them.
    std::vector<uint8_t> exact(c.payload.begin(), c.payload.end());
    WaveFormat f;
    // A non-zero channel count shows that the 15-byte row's expected 0 comes from the parser's
    // reset and not from the initialiser.
    f.channels = 99;
    EXPECT_EQ(ParseWaveFormat(exact.data(), exact.size(), &f), c.parsed);
    EXPECT_EQ(f.formatTag, c.tag);
    EXPECT_EQ(f.channels, c.channels);
    EXPECT_EQ(f.frequency, c.frequency);
    EXPECT_EQ(f.blockAlign, c.blockAlign);
    EXPECT_EQ(f.bitsPerSample, c.bits);
    EXPECT_EQ(f.extensible, c.extensible);
    EXPECT_EQ(f.validBits, c.validBits);
    EXPECT_EQ(f.subFormatTag, c.subFormatTag);
    // The verdict is checked even when parsing failed, so the rule is also seen on an all-zero
    // struct.
    EXPECT_EQ(WaveAcceptFormat(f), c.accepted);
  }
}

// The studio rule: every PCM format a studio writes, the readers' tag for it.
TEST(WaveFormat, StudioRuleFromTable) {
  // Each row pairs the studio rule's verdict with the tag that WaveSampleTag resolves.
  struct Case {
    const char* name;
    Bytes payload;
    int accepted;
    uint16_t sampleTag;
  } cases[] = {
      {"PCM 8-bit", FormatPayload(1, 1, 44100, 8), 0, 1},
      {"PCM 16-bit", FormatPayload(1, 2, 44100, 16), 0, 1},
      {"PCM 24-bit", FormatPayload(1, 2, 48000, 24), 0, 1},
      {"PCM 32-bit", FormatPayload(1, 2, 48000, 32), 0, 1},
      {"PCM 12-bit", FormatPayload(1, 2, 48000, 12), kWaveBadBits, 1},
      {"PCM 64-bit", FormatPayload(1, 2, 48000, 64), kWaveBadBits, 1},
      {"float 32-bit", FormatPayload(3, 2, 48000, 32), 0, 3},
      {"float 64-bit", FormatPayload(3, 1, 48000, 64), 0, 3},
      {"float 16-bit", FormatPayload(3, 1, 48000, 16), kWaveBadBits, 3},
      {"extensible PCM 24 in 32", ExtensiblePayload(1, 2, 96000, 32, 24), 0, 1},
      {"extensible float", ExtensiblePayload(3, 2, 48000, 32, 32), 0, 3},
      {"extensible, more valid bits", ExtensiblePayload(1, 2, 44100, 16, 24), kWaveBadFormat, 0xFFFE},
      {"extensible, another GUID", OtherGuid(ExtensiblePayload(1, 2, 44100, 16, 16)), kWaveBadFormat, 0xFFFE},
      {"PCM six channels", FormatPayload(1, 6, 48000, 24), kWaveBadChannels, 1},
      {"MPEG in RIFF", FormatPayload(0x55, 2, 44100, 0), kWaveBadFormat, 0x55},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WaveFormat f;
    // ASSERT ends the whole test on a failed parse, and every payload here has at least 16 bytes.
    ASSERT_TRUE(ParseWaveFormat(c.payload.data(), c.payload.size(), &f));
    EXPECT_EQ(WaveAcceptStudioFormat(f), c.accepted);
    // Rows whose extensible form is not resolved expect 0xFFFE, which is why the studio rule names
    // them kWaveBadFormat.
    EXPECT_EQ(WaveSampleTag(f), c.sampleTag);
  }
}

}  // namespace
