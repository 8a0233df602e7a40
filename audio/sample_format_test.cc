// Sample formats: bytes of every format to float, the bounds of the reader,
// exact pass-through of 16-bit sources, and the dither's statistics.
#include "audio/sample_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Mono formats, one per supported width; tests that need stereo copy them and set channels to 2.
constexpr SampleFormat kU8{SampleKind::kInteger, 8, 1};
constexpr SampleFormat kS16{SampleKind::kInteger, 16, 1};
constexpr SampleFormat kS24{SampleKind::kInteger, 24, 1};
constexpr SampleFormat kS32{SampleKind::kInteger, 32, 1};
constexpr SampleFormat kF32{SampleKind::kFloat, 32, 1};
constexpr SampleFormat kF64{SampleKind::kFloat, 64, 1};

// Little-endian bytes of the float, the order the reader assembles, so the case holds on any host.
std::vector<uint8_t> FloatBytes(float v) {
  uint32_t u = std::bit_cast<uint32_t>(v);
  return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
          static_cast<uint8_t>(u >> 24)};
}

std::vector<uint8_t> DoubleBytes(double v) {
  uint64_t u = std::bit_cast<uint64_t>(v);
  std::vector<uint8_t> b(8);
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(u >> (8 * i));
  return b;
}

// Each case is one mono sample, so the byte count must equal BytesPerSample and exactly one frame
// must come out.
TEST(AudioSampleFormat, OneSampleOfEachFormat) {
  struct Case {
    const char* name;
    SampleFormat format;
    std::vector<uint8_t> bytes;
    float expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Integer cases are exact powers of two apart: s32 0x40000000 is 2^30 / 2^31 = 0.5, and
  // 0xE0000000 is -2^29, giving -0.25.
  const Case cases[] = {
      {"u8 zero", kU8, {0x80}, 0.0f},
      {"u8 most negative", kU8, {0x00}, -1.0f},
      {"u8 most positive", kU8, {0xFF}, 127.0f / 128},
      {"s16 most negative", kS16, {0x00, 0x80}, -1.0f},
      {"s16 most positive", kS16, {0xFF, 0x7F}, 32767.0f / 32768},
      {"s16 one", kS16, {0x01, 0x00}, 1.0f / 32768},
      {"s16 minus one", kS16, {0xFF, 0xFF}, -1.0f / 32768},
      {"s24 most negative", kS24, {0x00, 0x00, 0x80}, -1.0f},
      {"s24 most positive", kS24, {0xFF, 0xFF, 0x7F}, 8388607.0f / 8388608},
      {"s24 256", kS24, {0x00, 0x01, 0x00}, 256.0f / 8388608},
      {"s24 minus one", kS24, {0xFF, 0xFF, 0xFF}, -1.0f / 8388608},
      {"s32 most negative", kS32, {0x00, 0x00, 0x00, 0x80}, -1.0f},
      {"s32 half", kS32, {0x00, 0x00, 0x00, 0x40}, 0.5f},
      {"s32 minus a quarter", kS32, {0x00, 0x00, 0x00, 0xE0}, -0.25f},
      {"f32 a quarter", kF32, FloatBytes(0.25f), 0.25f},
      {"f32 over full scale kept", kF32, FloatBytes(-1.5f), -1.5f},
      {"f32 NaN", kF32, FloatBytes(nan), 0.0f},
      {"f32 infinity", kF32, FloatBytes(-inf), 0.0f},
      {"f64 three quarters", kF64, DoubleBytes(0.75), 0.75f},
      {"f64 infinity", kF64, DoubleBytes(std::numeric_limits<double>::infinity()), 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(BytesPerSample(c.format), c.bytes.size());
    // Preset to a value no case expects, so a conversion that writes nothing cannot pass.
    float out = 99.0f;
    ASSERT_EQ(ConvertToFloat(c.format, c.bytes.data(), c.bytes.size(), &out, 1), 1u);
    // Exact comparison holds because each expected value is an integer divided by a power of two.
    EXPECT_EQ(out, c.expected);
  }
}

TEST(AudioSampleFormat, SupportedFormats) {
  struct Case {
    SampleFormat format;
    AudioResult expected;
  };
  const Case cases[] = {
      {{SampleKind::kInteger, 8, 2}, AudioResult::kOk},
      {{SampleKind::kInteger, 16, 1}, AudioResult::kOk},
      {{SampleKind::kInteger, 24, 2}, AudioResult::kOk},
      {{SampleKind::kInteger, 32, 2}, AudioResult::kOk},
      {{SampleKind::kFloat, 32, 2}, AudioResult::kOk},
      {{SampleKind::kFloat, 64, 1}, AudioResult::kOk},
      {{SampleKind::kInteger, 12, 2}, AudioResult::kUnsupportedFormat},
      {{SampleKind::kInteger, 64, 2}, AudioResult::kUnsupportedFormat},
      {{SampleKind::kFloat, 16, 2}, AudioResult::kUnsupportedFormat},
      {{SampleKind::kFloat, 24, 2}, AudioResult::kUnsupportedFormat},
      {{SampleKind::kInteger, 16, 0}, AudioResult::kUnsupportedChannels},
      {{SampleKind::kInteger, 16, 6}, AudioResult::kUnsupportedChannels},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.format.bits << " bits, " << c.format.channels << " channels");
    EXPECT_EQ(CheckSampleFormat(c.format), c.expected);
    // For refused formats, including bad channel counts, the frame size must be 0.
    size_t expectedFrame =
        c.expected == AudioResult::kOk ? c.format.bits / 8 * c.format.channels : 0;
    EXPECT_EQ(BytesPerFrame(c.format), expectedFrame);
    uint8_t bytes[16] = {};
    float out[4];
    if (c.expected != AudioResult::kOk) {
      // Even with 16 readable bytes, a refused format converts no frames.
      EXPECT_EQ(ConvertToFloat(c.format, bytes, 16, out, 2), 0u);
    }
  }
}

// Every format in stereo, cut at every length of three frames: only whole
// frames are converted, nothing outside the bytes is read (the bytes sit in a
// heap block of exactly that size, which AddressSanitizer guards), and no
// more than maxFrames frames are written.
TEST(AudioSampleFormat, ReadsOnlyWholeFramesInsideTheBytes) {
  const SampleFormat formats[] = {kU8, kS16, kS24, kS32, kF32, kF64};
  for (SampleFormat format : formats) {
    format.channels = 2;
    size_t frameBytes = BytesPerFrame(format);
    for (size_t size = 0; size <= 3 * frameBytes; ++size) {
      SCOPED_TRACE(testing::Message() << format.bits << " bits, " << size << " bytes");
      // At least one byte is allocated so that size 0 still has a valid pointer, while the reader
      // is told the size is 0.
      auto bytes = std::make_unique<uint8_t[]>(size > 0 ? size : 1);
      // Distinct nonzero bytes, so every position decodes to a real sample value.
      for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(0x40 + i);
      // maxFrames 0 checks that nothing is written at all; 1 and 3 make the cap smaller or larger
      // than what the bytes hold.
      for (size_t maxFrames : {size_t{0}, size_t{1}, size_t{3}}) {
        // Two floats of slack, one stereo frame, filled with a sentinel that a stray write would
        // overwrite.
        std::vector<float> out(2 * maxFrames + 2, 42.0f);
        size_t frames = ConvertToFloat(format, bytes.get(), size, out.data(), maxFrames);
        EXPECT_EQ(frames, std::min(size / frameBytes, maxFrames));
        // Stereo gives two floats per frame, so everything from 2 x frames onward must still hold
        // the sentinel.
        for (size_t i = 2 * frames; i < out.size(); ++i) EXPECT_EQ(out[i], 42.0f) << "at " << i;
      }
    }
  }
}

TEST(AudioSampleFormat, StereoFramesKeepTheirOrder) {
  // 0x4000 is 16384, a half of full scale, and 0xC000 is -16384; 0x0001 and 0xFFFF are plus and
  // minus one step.
  const uint8_t bytes[] = {0x00, 0x40, 0x00, 0xC0, 0x01, 0x00, 0xFF, 0xFF};  // L R L R
  float out[4];
  ASSERT_EQ(ConvertToFloat({SampleKind::kInteger, 16, 2}, bytes, sizeof bytes, out, 2), 2u);
  EXPECT_EQ(out[0], 0.5f);
  EXPECT_EQ(out[1], -0.5f);
  EXPECT_EQ(out[2], 1.0f / 32768);
  EXPECT_EQ(out[3], -1.0f / 32768);
}

// A 16-bit source that nothing changes goes out exactly as it came: every
// value, through float and back, without dither.
TEST(AudioSampleFormat, SixteenBitSourcePassesThroughExactly) {
  ASSERT_FALSE(NeedsDither(kS16, false));
  std::vector<uint8_t> bytes;
  // Every 16-bit value from -32768 to 32767, written little-endian.
  for (int v = -32768; v <= 32767; ++v) {
    bytes.push_back(static_cast<uint8_t>(v & 0xFF));
    bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  }
  std::vector<float> floats(65536);
  ASSERT_EQ(ConvertToFloat(kS16, bytes.data(), bytes.size(), floats.data(), 65536), 65536u);
  std::vector<int16_t> back(65536);
  Requantiser requantiser(NeedsDither(kS16, false), 1);
  // v / 32768 x 32768 gives the integer back exactly, so rounding changes nothing, and the top
  // value 32767 does not clip.
  EXPECT_EQ(requantiser.ToInt16(floats.data(), floats.size(), back.data()), 0u);
  // Index i holds the value i - 32768, the order of the loop that built the bytes.
  for (int i = 0; i < 65536; ++i) ASSERT_EQ(back[i], i - 32768) << "at " << i;
}

TEST(AudioSampleFormat, EightBitSourceWidensExactly) {
  ASSERT_FALSE(NeedsDither(kU8, false));
  uint8_t bytes[256];
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<uint8_t>(i);
  float floats[256];
  ASSERT_EQ(ConvertToFloat(kU8, bytes, 256, floats, 256), 256u);
  int16_t back[256];
  Requantiser requantiser(false, 1);
  EXPECT_EQ(requantiser.ToInt16(floats, 256, back), 0u);
  // (i - 128) / 128 x 32768 = (i - 128) x 256; the largest, 127 x 256 = 32512, stays inside the
  // range.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(back[i], (i - 128) * 256) << "at " << i;
}

TEST(AudioSampleFormat, DitherWhereBitsAreDropped) {
  struct Case {
    SampleFormat source;
    bool samplesChanged;
    bool expected;
  };
  // Only unchanged integer sources of 16 bits or fewer skip dither; a wider source or changed
  // samples need it.
  const Case cases[] = {
      {kU8, false, false}, {kS16, false, false}, {kS24, false, true}, {kS32, false, true},
      {kF32, false, true}, {kF64, false, true},  {kU8, true, true},   {kS16, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NeedsDither(c.source, c.samplesChanged), c.expected)
        << c.source.bits << " bits, changed " << c.samplesChanged;
  }
}

TEST(AudioSampleFormat, RoundingAndClipping) {
  struct Case {
    float in;
    int16_t out;
    bool clipped;
  };
  // The range is lopsided: 1.0 scales to 32768 and clips, while -1.0 gives -32768 exactly and is
  // not counted. NaN becomes 0 without counting as clipped.
  const Case cases[] = {
      {0.0f, 0, false},
      {100.4f / 32768, 100, false},
      {-100.6f / 32768, -101, false},
      {32767.0f / 32768, 32767, false},
      {1.0f, 32767, true},
      {1.5f, 32767, true},
      {-1.0f, -32768, false},
      {-2.0f, -32768, true},
      {std::numeric_limits<float>::infinity(), 32767, true},
      {std::numeric_limits<float>::quiet_NaN(), 0, false},
  };
  for (const Case& c : cases) {
    // A fresh requantiser per case, though without dither its state is never used.
    Requantiser requantiser(false, 1);
    int16_t out = 1234;
    EXPECT_EQ(requantiser.ToInt16(&c.in, 1, &out), c.clipped ? 1u : 0u) << c.in;
    EXPECT_EQ(out, c.out) << c.in;
  }
}

// Dithered full scale still clips, and is counted.
TEST(AudioSampleFormat, DitheredSamplesClipAtFullScale) {
  std::vector<float> in(1000, 1.0f);
  std::vector<int16_t> out(in.size());
  Requantiser requantiser(true, 7);
  // 32768 plus dither in [-1, 1) rounds above 32767 whenever the dither exceeds -0.5, about seven
  // times in eight for a triangular sum, far above 400 of 1000.
  EXPECT_GT(requantiser.ToInt16(in.data(), in.size(), out.data()), 400u);
  for (int16_t v : out) EXPECT_GE(v, 32766);
}

// TPDF dither of +-1 LSB peak leaves no bias and an error whose variance is
// the same wherever the value lies between two steps: 1/12 LSB^2 of rounding
// plus 2 x 1/12 of the two uniform values, 1/4 in all. (Rectangular dither
// would give 1/6; no dither 0 to 1/4 depending on the value.) Each error stays
// within 1.5 LSB.
TEST(AudioSampleFormat, TriangularDitherHasNoBiasAndEvenNoise) {
  const double offsets[] = {0.0, 0.25, 0.5, 0.8};
  constexpr size_t kCount = 200000;
  std::vector<float> in(kCount);
  std::vector<int16_t> out(kCount);
  for (double offset : offsets) {
    SCOPED_TRACE(testing::Message() << "offset " << offset);
    // Around 1000 LSB, far from full scale, so nothing clips; the offsets place the value at
    // different points between two steps.
    double level = 1000.0 + offset;  // in LSB
    std::fill(in.begin(), in.end(), static_cast<float>(level / 32768));
    Requantiser requantiser(true, 12345);
    ASSERT_EQ(requantiser.ToInt16(in.data(), kCount, out.data()), 0u);
    double sum = 0, sumSquares = 0;
    for (int16_t v : out) {
      double error = v - level;
      // Dither below 1 LSB plus at most half a step of rounding keeps each error within 1.5.
      ASSERT_LE(std::fabs(error), 1.5);
      sum += error;
      sumSquares += error * error;
    }
    double mean = sum / kCount;
    EXPECT_NEAR(mean, 0.0, 0.01);
    // Variance is computed about the measured mean, so any bias would not inflate it.
    EXPECT_NEAR(sumSquares / kCount - mean * mean, 0.25, 0.01);
  }
}

TEST(AudioSampleFormat, DitherIsReproduciblePerSeed) {
  std::vector<float> in(4096);
  for (size_t i = 0; i < in.size(); ++i) in[i] = 0.3f * std::sin(0.01f * static_cast<float>(i));
  auto run = [&](uint32_t seed) {
    std::vector<int16_t> out(in.size());
    Requantiser requantiser(true, seed);
    // In two calls, to show that the generator runs on across blocks.
    (void)requantiser.ToInt16(in.data(), 1000, out.data());
    (void)requantiser.ToInt16(in.data() + 1000, in.size() - 1000, out.data() + 1000);
    return out;
  };
  // Same seed, same output; a different seed must change at least one sample.
  EXPECT_EQ(run(1), run(1));
  EXPECT_NE(run(1), run(2));
  // A zero seed is replaced by a fixed state, so two runs still match.
  EXPECT_EQ(run(0), run(0));  // a zero seed works too
}

}  // namespace
