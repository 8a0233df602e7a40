// The conversion plan from a table: which files keep the 16-bit path, which
// go through the float pipeline, what is resampled, and the profile's flags.
#include "layerforge/conversion_plan.h"

#include <gtest/gtest.h>

namespace {

// Unset fields keep SourceAudio's defaults; Mpeg builds on an integer 16-bit Wave, which is what
// the decoder writes.
SourceAudio Wave(int tag, int bits, int channels, int frequency) {
  SourceAudio s;
  s.formatTag = tag;
  s.bits = bits;
  s.channels = channels;
  s.frequency = frequency;
  return s;
}

SourceAudio Mpeg(int channels, int frequency) {
  SourceAudio s = Wave(1, 16, channels, frequency);
  s.mpeg = true;
  return s;
}

// Each settings builder changes one group of AudioSettings and leaves the rest at their defaults.
AudioSettings Normalised() {
  AudioSettings a;
  a.Normalize = true;
  return a;
}

AudioSettings Resampled(int frequency) {
  AudioSettings a;
  a.OutputSampleRate = frequency;
  return a;
}

AudioSettings Broadcast(bool copyright, bool original) {
  AudioSettings a;
  a.Profile = EncoderProfile::kBroadcast;
  a.CopyrightBit = copyright;
  a.OriginalBit = original;
  return a;
}

// Each row gives a source, the output channels and the settings, with the expected plan; {} as
// settings means every default.
TEST(ConversionPlan, FromTable) {
  struct Case {
    const char* name;
    SourceAudio source;
    int outChannels;
    AudioSettings settings;
    bool floatPath, measureFirst, resample, mixes;
    int outFrequency;
  } cases[] = {
      // Defaults: every 16-bit input keeps the 16-bit path, whatever its
      // frequency or channels.
      {"16-bit stereo 44.1 kHz", Wave(1, 16, 2, 44100), 2, {}, false, false, false, false, 44100},
      {"16-bit mono 32 kHz to stereo", Wave(1, 16, 1, 32000), 2, {}, false, false, false, false, 32000},
      {"16-bit stereo 48 kHz to mono", Wave(1, 16, 2, 48000), 1, {}, false, false, false, true, 48000},
      {"16-bit 96 kHz, not resampled", Wave(1, 16, 2, 96000), 2, {}, false, false, false, false, 96000},
      {"MPEG 22.05 kHz", Mpeg(2, 22050), 2, {}, false, false, false, false, 22050},
      // Other sample formats always take the float pipeline.
      {"8-bit", Wave(1, 8, 1, 44100), 1, {}, true, false, false, false, 44100},
      {"24-bit", Wave(1, 24, 2, 48000), 2, {}, true, false, false, false, 48000},
      {"32-bit", Wave(1, 32, 2, 48000), 1, {}, true, false, false, true, 48000},
      {"float", Wave(3, 32, 2, 44100), 2, {}, true, false, false, false, 44100},
      {"double", Wave(3, 64, 1, 44100), 2, {}, true, false, false, false, 44100},
      // Normalisation measures first.
      {"normalised 16-bit", Wave(1, 16, 2, 44100), 2, Normalised(), true, true, false, false, 44100},
      {"normalised MPEG", Mpeg(1, 48000), 1, Normalised(), true, true, false, false, 48000},
      // Resampling only when it changes the frequency and the input is in range.
      {"96 kHz to 48 kHz", Wave(1, 16, 2, 96000), 2, Resampled(48000), true, false, true, false, 48000},
      {"22.05 kHz to 48 kHz", Wave(1, 24, 1, 22050), 1, Resampled(48000), true, false, true, false, 48000},
      {"8 kHz to 32 kHz", Wave(1, 16, 1, 8000), 1, Resampled(32000), true, false, true, false, 32000},
      {"192 kHz to 44.1 kHz", Wave(3, 32, 2, 192000), 2, Resampled(44100), true, false, true, false, 44100},
      {"already 48 kHz", Wave(1, 16, 2, 48000), 2, Resampled(48000), false, false, false, false, 48000},
      {"7 kHz is below the resampler", Wave(1, 16, 1, 7000), 1, Resampled(48000), false, false, false, false, 7000},
      {"384 kHz is above it", Wave(1, 16, 2, 384000), 2, Resampled(48000), false, false, false, false, 384000},
      // The profile alone changes no samples.
      {"broadcast 16-bit", Wave(1, 16, 2, 44100), 2, Broadcast(true, true), false, false, false, false, 44100},
  };
  // inFrequency and decode are checked against the source in every row, and outChannels against
  // the row's value, which is always 1 or 2 and so passes through unchanged.
  for (const Case& c : cases) {
    ConversionPlan plan = PlanConversion(c.source, c.outChannels, c.settings);
    EXPECT_EQ(plan.floatPath, c.floatPath) << c.name;
    EXPECT_EQ(plan.measureFirst, c.measureFirst) << c.name;
    EXPECT_EQ(plan.resample, c.resample) << c.name;
    EXPECT_EQ(plan.mixesChannels, c.mixes) << c.name;
    EXPECT_EQ(plan.outFrequency, c.outFrequency) << c.name;
    EXPECT_EQ(plan.inFrequency, c.source.frequency) << c.name;
    EXPECT_EQ(plan.outChannels, c.outChannels) << c.name;
    EXPECT_EQ(plan.decode, c.source.mpeg) << c.name;
  }
}

// Each row pairs a profile with the four header flags it must give on the same 16-bit stereo 48
// kHz source.
TEST(ConversionPlan, ProfileFlags) {
  struct Case {
    const char* name;
    AudioSettings settings;
    bool crc, copyright, original, padding;
  } cases[] = {
      // The standard profile: the flags every output had before.
      {"standard", {}, false, true, false, true},
      {"standard ignores the bits", [] {
         AudioSettings a;
         a.CopyrightBit = false;
         a.OriginalBit = true;
         return a;
       }(), false, true, false, true},
      {"broadcast, neither bit", Broadcast(false, false), true, false, false, false},
      {"broadcast, copyright", Broadcast(true, false), true, true, false, false},
      {"broadcast, original", Broadcast(false, true), true, false, true, false},
  };
  for (const Case& c : cases) {
    // The source is the same in every row, so only the profile and bits decide the flags.
    ConversionPlan plan = PlanConversion(Wave(1, 16, 2, 48000), 2, c.settings);
    EXPECT_EQ(plan.flags.crc, c.crc) << c.name;
    EXPECT_EQ(plan.flags.copyright, c.copyright) << c.name;
    EXPECT_EQ(plan.flags.original, c.original) << c.name;
    EXPECT_EQ(plan.flags.padding, c.padding) << c.name;
  }
}

}  // namespace
