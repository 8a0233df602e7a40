// The resampler on pure tones: the length of the output, the tone where it
// belongs, and nothing else: no images of the tone when going up, no alias
// of content above the new Nyquist frequency when going down.
#include "audio/resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// The amplitude of the sine at frequency in channel `channel` of x (frames
// interleaved frames of `channels`), Hann-windowed so that a strong tone
// leaks nothing measurable into frequencies a few hundred hertz away.
double ToneAmplitude(const std::vector<float>& x, size_t first, size_t frames, int channels,
                     int channel, double frequency, double rate) {
  std::complex<double> sum = 0;
  double windowSum = 0;
  for (size_t n = 0; n < frames; ++n) {
    double w = 0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(n) / static_cast<double>(frames));
    double phase = 2 * kPi * std::fmod(frequency * static_cast<double>(n), rate) / rate;
    sum += w * static_cast<double>(x[(first + n) * channels + channel]) * std::polar(1.0, -phase);
    windowSum += w;
  }
  return 2 * std::abs(sum) / windowSum;
}

double Db(double ratio) { return 20 * std::log10(ratio); }

struct Tone {
  double frequency;
  double amplitude;
};

// Resamples 3 s of the tones (the same in every channel) from `in` to `out`
// Hz, fed in blocks of `block` frames into an output buffer of the size the
// resampler asks for, and flushed in small pieces.
std::vector<float> Resample(int in, int out, int channels, const std::vector<Tone>& tones,
                            size_t block, size_t* inFrames) {
  size_t frames = static_cast<size_t>(3 * in);
  *inFrames = frames;
  std::vector<float> input(frames * channels);
  for (size_t n = 0; n < frames; ++n) {
    double v = 0;
    for (const Tone& t : tones) {
      v += t.amplitude *
           std::sin(2 * kPi * std::fmod(t.frequency * static_cast<double>(n), in) / in);
    }
    for (int c = 0; c < channels; ++c) input[n * channels + c] = static_cast<float>(v);
  }
  Resampler resampler;
  EXPECT_EQ(resampler.Open(in, out, channels), AudioResult::kOk);
  std::vector<float> output;
  std::vector<float> buffer(resampler.OutputRoomFor(block) * channels);
  size_t room = buffer.size() / channels;
  size_t at = 0;
  while (at < frames) {
    size_t consumed = 0, produced = 0;
    EXPECT_EQ(resampler.Process(input.data() + at * channels, std::min(block, frames - at),
                                buffer.data(), room, &consumed, &produced),
              AudioResult::kOk);
    output.insert(output.end(), buffer.begin(), buffer.begin() + produced * channels);
    if (consumed == 0 && produced == 0) {
      ADD_FAILURE() << "the resampler took nothing and gave nothing";
      break;
    }
    at += consumed;
  }
  for (;;) {
    size_t produced = 0;
    EXPECT_EQ(resampler.Flush(buffer.data(), std::min<size_t>(room, 500), &produced),
              AudioResult::kOk);
    if (produced == 0) break;
    output.insert(output.end(), buffer.begin(), buffer.begin() + produced * channels);
  }
  return output;
}

// A 1 kHz tone at -6 dBFS, resampled. The tone comes out at the same level
// (the pass band is flat to well under 0.1 dB there); every other frequency
// checked, every 250 Hz up to the new Nyquist frequency and the images and
// aliases named per case, lies more than 100 dB under it. Where the source
// holds a second tone above the new Nyquist frequency (going down from 96
// kHz), its alias must be gone as well.
TEST(AudioResampler, ToneAtOneKilohertzAndNothingElse) {
  struct Case {
    int in;
    int out;
    int channels;
    size_t block;
    std::vector<Tone> tones;     // in the source
    std::vector<double> checks;  // frequencies of the output that must be empty
  };
  const Case cases[] = {
      // 30 kHz cannot pass to 48 kHz; folded, it would show at 18 kHz.
      {96000, 48000, 2, 4096, {{1000, 0.5}, {30000, 0.25}}, {18000, 23000}},
      // Images of 1 kHz around the source rate: 22.05 -+ 1 kHz.
      {22050, 48000, 2, 1000, {{1000, 0.5}}, {21050, 23050, 11025}},
      {44100, 48000, 1, 333, {{1000, 0.5}}, {23100}},
      {8000, 32000, 1, 4096, {{1000, 0.5}}, {7000, 9000, 15000}},
      // Going down to 44.1 kHz, a 23 kHz tone folds onto 21.1 kHz.
      {48000, 44100, 2, 777, {{1000, 0.5}, {23000, 0.25}}, {21100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in << " Hz to " << c.out << " Hz");
    size_t inFrames = 0;
    std::vector<float> out = Resample(c.in, c.out, c.channels, c.tones, c.block, &inFrames);
    size_t frames = out.size() / c.channels;
    double expected = static_cast<double>(inFrames) * c.out / c.in;
    EXPECT_NEAR(static_cast<double>(frames), expected, 2.0);
    ASSERT_GT(frames, static_cast<size_t>(2 * c.out));
    // One second from the middle: 1 Hz between bins, away from the ends.
    size_t first = static_cast<size_t>(c.out);
    size_t length = static_cast<size_t>(c.out);
    std::vector<double> checks = c.checks;
    for (double f = 250; f < c.out / 2.0 - 100; f += 250) {
      if (f != 1000) checks.push_back(f);
    }
    for (int channel = 0; channel < c.channels; ++channel) {
      double tone = ToneAmplitude(out, first, length, c.channels, channel, 1000, c.out);
      EXPECT_NEAR(Db(tone / 0.5), 0.0, 0.05) << "channel " << channel;
      for (double f : checks) {
        double level = Db(ToneAmplitude(out, first, length, c.channels, channel, f, c.out) / tone);
        EXPECT_LT(level, -100.0) << f << " Hz, channel " << channel;
      }
    }
  }
}

// The filter's delay is taken out: an impulse in the middle of a second of
// silence comes out at the same moment, and the whole stream keeps its
// duration.
TEST(AudioResampler, OutputIsTimeAligned) {
  const int pairs[][2] = {{96000, 48000}, {22050, 48000}, {44100, 48000}, {48000, 32000}};
  for (const auto& pair : pairs) {
    SCOPED_TRACE(testing::Message() << pair[0] << " Hz to " << pair[1] << " Hz");
    Resampler resampler;
    ASSERT_EQ(resampler.Open(pair[0], pair[1], 1), AudioResult::kOk);
    std::vector<float> in(static_cast<size_t>(pair[0]), 0.0f);
    in[in.size() / 2] = 1.0f;
    std::vector<float> buffer(resampler.OutputRoomFor(in.size()));
    std::vector<float> out;
    size_t consumed = 0, produced = 0;
    ASSERT_EQ(
        resampler.Process(in.data(), in.size(), buffer.data(), buffer.size(), &consumed, &produced),
        AudioResult::kOk);
    ASSERT_EQ(consumed, in.size());
    out.insert(out.end(), buffer.begin(), buffer.begin() + produced);
    do {
      ASSERT_EQ(resampler.Flush(buffer.data(), buffer.size(), &produced), AudioResult::kOk);
      out.insert(out.end(), buffer.begin(), buffer.begin() + produced);
    } while (produced > 0);
    EXPECT_EQ(out.size(), static_cast<size_t>(pair[1]));
    size_t peak = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      if (std::fabs(out[i]) > std::fabs(out[peak])) peak = i;
    }
    EXPECT_EQ(peak, static_cast<size_t>(pair[1] / 2));
  }
}

TEST(AudioResampler, RefusesWhatItCannotDo) {
  Resampler resampler;
  float frame[2] = {};
  size_t consumed = 9, produced = 9;
  EXPECT_EQ(resampler.Process(frame, 1, frame, 1, &consumed, &produced), AudioResult::kNotOpen);
  EXPECT_EQ(consumed, 0u);
  EXPECT_EQ(produced, 0u);
  EXPECT_EQ(resampler.Flush(frame, 1, &produced), AudioResult::kNotOpen);
  EXPECT_EQ(resampler.Open(44100, 48000, 0), AudioResult::kUnsupportedChannels);
  EXPECT_EQ(resampler.Open(44100, 48000, 3), AudioResult::kUnsupportedChannels);
  EXPECT_EQ(resampler.Open(4000, 48000, 2), AudioResult::kUnsupportedRate);
  EXPECT_EQ(resampler.Open(44100, 200000, 2), AudioResult::kUnsupportedRate);
  EXPECT_EQ(resampler.Process(frame, 1, frame, 1, &consumed, &produced), AudioResult::kNotOpen);
}

// After the flush the stream is over; Open starts the next one.
TEST(AudioResampler, FlushEndsTheStream) {
  Resampler resampler;
  ASSERT_EQ(resampler.Open(44100, 48000, 1), AudioResult::kOk);
  std::vector<float> in(4410, 0.25f);
  std::vector<float> out(resampler.OutputRoomFor(in.size()));
  size_t consumed = 0, produced = 0, total = 0;
  ASSERT_EQ(resampler.Process(in.data(), in.size(), out.data(), out.size(), &consumed, &produced),
            AudioResult::kOk);
  total += produced;
  do {
    ASSERT_EQ(resampler.Flush(out.data(), out.size(), &produced), AudioResult::kOk);
    total += produced;
  } while (produced > 0);
  EXPECT_NEAR(static_cast<double>(total), 4800.0, 2.0);
  EXPECT_EQ(resampler.Process(in.data(), in.size(), out.data(), out.size(), &consumed, &produced),
            AudioResult::kNotOpen);
  ASSERT_EQ(resampler.Open(44100, 48000, 1), AudioResult::kOk);
  EXPECT_EQ(resampler.Process(in.data(), in.size(), out.data(), out.size(), &consumed, &produced),
            AudioResult::kOk);
  EXPECT_EQ(consumed, in.size());
}

}  // namespace
