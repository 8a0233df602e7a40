// The loudness meter against the signals of EBU Tech 3341 and Tech 3342 that
// are made by formula, its answers for streams with nothing to measure, its
// true peak, and (where ffmpeg is installed) a second meter on a music-like
// signal.
#include "audio/loudness.h"
#include "audio/ebur128_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr double kPi = std::numbers::pi;

struct Segment {
  double dbfs;  // peak level of the sine in each channel; -inf for silence
  double seconds;
};

// Feeds the meter a stereo sine of frequency Hz (the same in both channels),
// segment after segment, in blocks of 4800 frames; the phase runs on across
// segments.
LoudnessReport MeasureSine(const std::vector<Segment>& segments, double frequency = 1000.0,
                           int channels = 2, double phaseDegrees = 0.0) {
  LoudnessMeter meter;
  EXPECT_EQ(meter.Open(channels, kRate), AudioResult::kOk);
  std::vector<float> block;
  int64_t n = 0;
  for (const Segment& s : segments) {
    double amplitude = std::pow(10.0, s.dbfs / 20.0);
    int64_t frames = std::llround(s.seconds * kRate);
    while (frames > 0) {
      int64_t count = std::min<int64_t>(frames, 4800);
      block.resize(static_cast<size_t>(count * channels));
      for (int64_t i = 0; i < count; ++i, ++n) {
        double phase = 2 * kPi * std::fmod(frequency * static_cast<double>(n), kRate) / kRate;
        float v = static_cast<float>(amplitude * std::sin(phase + phaseDegrees * kPi / 180));
        for (int c = 0; c < channels; ++c) block[static_cast<size_t>(i * channels + c)] = v;
      }
      EXPECT_EQ(meter.Add(block.data(), static_cast<size_t>(count)), AudioResult::kOk);
      frames -= count;
    }
  }
  LoudnessReport report;
  EXPECT_EQ(meter.Measure(&report), AudioResult::kOk);
  return report;
}

// The cases implemented, 1 kHz sine, stereo (both channels alike), 48 kHz,
// levels per channel in dBFS:
//   Tech 3341 case 1: -23 for 20 s                             I = -23.0 +-0.1
//   Tech 3341 case 2: -33 for 20 s                             I = -33.0 +-0.1
//   Tech 3341 case 3: -36 / -23 / -36 for 10 / 60 / 10 s       I = -23.0 +-0.1
//   Tech 3341 case 4: -72 / -36 / -23 / -36 / -72 for
//                     10 / 10 / 60 / 10 / 10 s                 I = -23.0 +-0.1
//   (cases 3 and 4 test the gates: the quiet parts lie below the relative
//   gate, the -72 parts below the absolute gate)
//   Tech 3342 case 1: -20 / -30 for 20 s each                  LRA = 10 +-1
//   Tech 3342 case 2: -20 / -15 for 20 s each                  LRA = 5 +-1
//   Tech 3342 case 3: -40 / -20 for 20 s each                  LRA = 20 +-1
//   Tech 3342 case 4: -50 / -35 / -20 / -35 / -50 for 20 s each
//                                                              LRA = 15 +-1
// A steady sine has no range: the Tech 3341 cases 1 and 2 also expect LRA 0.
TEST(AudioLoudness, EbuTestSignals) {
  const double none = std::nan("");
  struct Case {
    const char* name;
    std::vector<Segment> segments;
    double integrated;  // LUFS, +-0.1; NaN: not checked
    double range;       // LU, +-1; NaN: not checked
  };
  const Case cases[] = {
      {"3341 case 1", {{-23, 20}}, -23.0, 0.0},
      {"3341 case 2", {{-33, 20}}, -33.0, 0.0},
      {"3341 case 3", {{-36, 10}, {-23, 60}, {-36, 10}}, -23.0, none},
      {"3341 case 4", {{-72, 10}, {-36, 10}, {-23, 60}, {-36, 10}, {-72, 10}}, -23.0, none},
      {"3342 case 1", {{-20, 20}, {-30, 20}}, none, 10.0},
      {"3342 case 2", {{-20, 20}, {-15, 20}}, none, 5.0},
      {"3342 case 3", {{-40, 20}, {-20, 20}}, none, 20.0},
      {"3342 case 4", {{-50, 20}, {-35, 20}, {-20, 20}, {-35, 20}, {-50, 20}}, none, 15.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoudnessReport r = MeasureSine(c.segments);
    EXPECT_TRUE(r.hasAudio);
    if (!std::isnan(c.integrated)) {
      EXPECT_NEAR(r.integratedLufs, c.integrated, 0.1);
    }
    if (!std::isnan(c.range)) {
      EXPECT_NEAR(r.rangeLu, c.range, 1.0);
    }
  }
}

// Nothing passes the gate: too short, silent, or below -70 LUFS. The
// integrated level is then -infinity, never a number a gain could be taken
// from; the peaks still say what the samples hold.
TEST(AudioLoudness, NothingToMeasure) {
  const double minusInf = -std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::vector<Segment> segments;
    double truePeak;  // dBTP, +-0.5; -inf exactly
  };
  const Case cases[] = {
      {"nothing fed", {}, minusInf},
      {"0.3 s of -23 dBFS", {{-23, 0.3}}, -23.0},
      {"5 s of digital silence", {{minusInf, 5}}, minusInf},
      {"5 s at -80 dBFS", {{-80, 5}}, -80.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoudnessReport r = MeasureSine(c.segments);
    EXPECT_FALSE(r.hasAudio);
    EXPECT_EQ(r.integratedLufs, minusInf);
    EXPECT_EQ(r.rangeLu, 0.0);
    if (std::isinf(c.truePeak)) {
      EXPECT_EQ(r.truePeakDbtp, minusInf);
      EXPECT_EQ(r.samplePeakDbfs, minusInf);
    } else {
      EXPECT_NEAR(r.truePeakDbtp, c.truePeak, 0.5);
    }
  }
}

// A sine at a quarter of the sampling frequency puts its samples at the
// phase and every quarter turn after it: with phase 45 degrees they all lie
// 3.01 dB under the sine's peak, which only the oversampled true peak sees.
// True peak within +0.2 / -0.4 dB of the sine's peak, as Tech 3341 allows.
TEST(AudioLoudness, TruePeakBetweenTheSamples) {
  struct Case {
    double dbfs;
    double phaseDegrees;
    int channels;
    double samplePeak;  // dBFS, +-0.01
  };
  const Case cases[] = {
      {0.0, 45.0, 2, -3.0103},
      {0.0, 45.0, 1, -3.0103},
      {-6.0, 45.0, 2, -9.0103},
      {-6.0, 0.0, 2, -6.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dbfs << " dBFS, " << c.phaseDegrees << " degrees, "
                                    << c.channels << " channels");
    LoudnessReport r = MeasureSine({{c.dbfs, 5}}, kRate / 4.0, c.channels, c.phaseDegrees);
    EXPECT_NEAR(r.samplePeakDbfs, c.samplePeak, 0.01);
    EXPECT_LE(r.truePeakDbtp, c.dbfs + 0.2);
    EXPECT_GE(r.truePeakDbtp, c.dbfs - 0.4);
  }
}

// Sines of one second, mono, at amplitude 0.5 (-6.02 dBFS) and phases that
// put the peak between the samples: the true peak within EBU Tech 3341's
// tolerance (+0.2/-0.4 dB). The sine starts with a jump from silence, whose
// ringing is a peak of its own, so its first 50 ms are a lead-in.
TEST(AudioLoudness, TruePeakOfSinesAcrossTheBand) {
  struct Case {
    int rate;
    double frequency;
  } cases[] = {{48000, 997},  {48000, 5000},  {48000, 11000}, {48000, 15000},
               {44100, 1000}, {44100, 9000},  {44100, 16000}, {32000, 7000},
               {96000, 1000}, {96000, 20000}, {22050, 5000},  {8000, 1500}};
  const double level = 20 * std::log10(0.5);
  for (const Case& c : cases) {
    for (double phase : {0.0, 0.3, 1.1, 2.0}) {
      SCOPED_TRACE(testing::Message() << c.frequency << " Hz at " << c.rate << ", phase " << phase);
      LoudnessMeter meter;
      ASSERT_EQ(meter.Open(1, c.rate), AudioResult::kOk);
      meter.SetLeadIn(static_cast<size_t>(c.rate / 20));
      std::vector<float> x(static_cast<size_t>(c.rate));
      for (size_t n = 0; n < x.size(); ++n) {
        x[n] = static_cast<float>(0.5 * std::sin(2 * kPi * c.frequency * static_cast<double>(n) / c.rate + phase));
      }
      ASSERT_EQ(meter.Add(x.data(), x.size()), AudioResult::kOk);
      LoudnessReport r;
      ASSERT_EQ(meter.Measure(&r), AudioResult::kOk);
      EXPECT_LE(r.truePeakDbtp, level + 0.2);
      EXPECT_GE(r.truePeakDbtp, level - 0.4);
      EXPECT_GE(r.truePeakDbtp, r.samplePeakDbfs);
    }
  }
}

TEST(AudioLoudness, RefusesWhatItCannotMeasure) {
  LoudnessMeter meter;
  float frame[2] = {};
  LoudnessReport report;
  EXPECT_EQ(meter.Add(frame, 1), AudioResult::kNotOpen);
  EXPECT_EQ(meter.Measure(&report), AudioResult::kNotOpen);
  EXPECT_EQ(meter.Open(3, kRate), AudioResult::kUnsupportedChannels);
  EXPECT_EQ(meter.Open(2, 4000), AudioResult::kUnsupportedRate);
  EXPECT_EQ(meter.Open(2, 384000), AudioResult::kUnsupportedRate);
  EXPECT_EQ(meter.Add(frame, 1), AudioResult::kNotOpen);
  EXPECT_EQ(meter.Open(2, 8000), AudioResult::kOk);
  EXPECT_EQ(meter.Add(frame, 1), AudioResult::kOk);
  EXPECT_EQ(meter.Add(nullptr, 0), AudioResult::kOk);
}

// Opening again starts a new measurement.
TEST(AudioLoudness, OpenStartsAfresh) {
  LoudnessMeter meter;
  std::vector<float> loud(2 * kRate, 0.5f);
  ASSERT_EQ(meter.Open(2, kRate), AudioResult::kOk);
  ASSERT_EQ(meter.Add(loud.data(), kRate), AudioResult::kOk);
  ASSERT_EQ(meter.Open(2, kRate), AudioResult::kOk);
  LoudnessReport r;
  ASSERT_EQ(meter.Measure(&r), AudioResult::kOk);
  EXPECT_FALSE(r.hasAudio);
  EXPECT_EQ(r.samplePeakDbfs, -std::numeric_limits<double>::infinity());
}

// --- A second meter: ffmpeg's ebur128 filter ---------------------------------

// 30 s of something like music, stereo: plucked chords that change every two
// seconds, a noise hi-hat on the off-beats, a quiet bridge and a louder end,
// slightly different in the two channels. Made from a fixed seed, so the same
// every run.
std::vector<int16_t> MusicLikeSignal(int seconds) {
  static const double kChords[4][3] = {{220.0, 277.18, 329.63},
                                       {196.0, 246.94, 293.66},
                                       {174.61, 220.0, 261.63},
                                       {164.81, 207.65, 246.94}};
  std::vector<int16_t> out(static_cast<size_t>(2 * seconds * kRate));
  uint32_t seed = 2024;
  double lowpassed = 0, previous = 0;
  for (size_t n = 0; n < out.size() / 2; ++n) {
    double t = static_cast<double>(n) / kRate;
    const double* chord = kChords[static_cast<int>(t / 2) % 4];
    double beat = std::fmod(t * 2, 1.0);
    double pluck = std::exp(-4 * beat);
    double tone = 0;
    for (int k = 0; k < 3; ++k) {
      for (int h = 1; h <= 4; ++h) tone += std::sin(2 * kPi * chord[k] * h * t) / (h * 3.0);
    }
    seed = seed * 1664525u + 1013904223u;
    double noise = static_cast<double>(seed >> 8) / 16777216.0 - 0.5;
    lowpassed += 0.05 * (noise - lowpassed);
    double hiss = noise - previous;  // first difference: bright
    previous = noise;
    double hat = std::fmod(t * 2 + 0.5, 1.0) < 0.1 ? hiss : 0.0;
    double section = t >= 12 && t < 20 ? 0.25 : (t >= 24 ? 1.4 : 1.0);
    double left = section * (0.35 * pluck * tone + 0.6 * lowpassed + 0.25 * hat);
    double right = section * (0.3 * pluck * tone + 0.6 * lowpassed + 0.3 * hat);
    for (int c = 0; c < 2; ++c) {
      double v = std::clamp((c == 0 ? left : right) * 20000.0, -32768.0, 32767.0);
      out[2 * n + static_cast<size_t>(c)] = static_cast<int16_t>(std::lround(v));
    }
  }
  return out;
}

void Put16(std::ofstream& f, uint16_t v) {
  char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  f.write(b, 2);
}

void Put32(std::ofstream& f, uint32_t v) {
  Put16(f, static_cast<uint16_t>(v & 0xFFFF));
  Put16(f, static_cast<uint16_t>(v >> 16));
}

bool WriteStereoWave(const std::string& path, const std::vector<int16_t>& samples) {
  std::ofstream f(path, std::ios::binary);
  uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  f.write("RIFF", 4);
  Put32(f, 36 + dataBytes);
  f.write("WAVEfmt ", 8);
  Put32(f, 16);
  Put16(f, 1);
  Put16(f, 2);
  Put32(f, kRate);
  Put32(f, kRate * 4);
  Put16(f, 4);
  Put16(f, 16);
  f.write("data", 4);
  Put32(f, dataBytes);
  for (int16_t s : samples) Put16(f, static_cast<uint16_t>(s));
  return static_cast<bool>(f);
}


TEST(AudioLoudness, AgreesWithFfmpegOnMusicLikeSignal) {
  if (std::system("ffmpeg -version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "ffmpeg is not installed";
  std::vector<int16_t> samples = MusicLikeSignal(30);
  std::string wave = testing::TempDir() + "music_like.wav";
  ASSERT_TRUE(WriteStereoWave(wave, samples));

  int status = -1;
  std::string log = RunEbur128(wave, &status);
  ASSERT_EQ(status, 0) << log;
  double ffIntegrated = Ebur128SummaryValue(log, "I:");
  double ffRange = Ebur128SummaryValue(log, "LRA:");
  double ffPeak = Ebur128SummaryValue(log, "Peak:");
  ASSERT_FALSE(std::isnan(ffIntegrated)) << log;
  ASSERT_FALSE(std::isnan(ffRange)) << log;

  LoudnessMeter meter;
  ASSERT_EQ(meter.Open(2, kRate), AudioResult::kOk);
  std::vector<float> floats(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) floats[i] = samples[i] / 32768.0f;
  ASSERT_EQ(meter.Add(floats.data(), floats.size() / 2), AudioResult::kOk);
  LoudnessReport r;
  ASSERT_EQ(meter.Measure(&r), AudioResult::kOk);
  ASSERT_TRUE(r.hasAudio);
  // The bridge must give the signal a range worth comparing.
  EXPECT_GT(r.rangeLu, 3.0);
  EXPECT_NEAR(r.integratedLufs, ffIntegrated, 0.2);
  EXPECT_NEAR(r.rangeLu, ffRange, 0.5);
  if (!std::isnan(ffPeak)) {
    EXPECT_NEAR(r.truePeakDbtp, ffPeak, 0.5);
  }
}

// A stream measured in two parts, the second starting three 100 ms steps
// before a seam on the step grid, reports what one meter of the whole does:
// the same 400 ms blocks, and the same peaks, with none made up at the
// start of the second part.
TEST(AudioLoudness, PartsMeasureAsOneMeter) {
  std::vector<int16_t> samples = MusicLikeSignal(30);
  std::vector<float> floats(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) floats[i] = samples[i] / 32768.0f;
  const size_t seam = 14 * kRate;  // a whole number of 100 ms steps
  const size_t from = seam - 3 * kRate / 10;
  for (size_t k = 0; k < 8; ++k) floats[2 * (seam + 3) + 2 * k] = (k % 2 ? -0.9f : 0.9f);
  // A smooth plateau over the start of the second part: its filter must not
  // take the part's first samples for a jump from silence.
  for (size_t n = from - 60; n < from + 60; ++n) {
    double edge = std::min<double>(static_cast<double>(n - (from - 60)), static_cast<double>(from + 60 - n));
    double v = edge >= 40 ? 0.95 : 0.95 * 0.5 * (1 - std::cos(kPi * edge / 40));
    floats[2 * n] = floats[2 * n + 1] = static_cast<float>(v);
  }

  LoudnessMeter whole;
  ASSERT_EQ(whole.Open(2, kRate, LoudnessScope::kForGain), AudioResult::kOk);
  ASSERT_EQ(whole.Add(floats.data(), floats.size() / 2), AudioResult::kOk);
  LoudnessReport one;
  ASSERT_EQ(whole.Measure(&one), AudioResult::kOk);

  LoudnessMeter first, second;
  ASSERT_EQ(first.Open(2, kRate, LoudnessScope::kForGain), AudioResult::kOk);
  ASSERT_EQ(second.Open(2, kRate, LoudnessScope::kForGain), AudioResult::kOk);
  ASSERT_EQ(first.Add(floats.data(), seam), AudioResult::kOk);
  second.SetLeadIn(seam - from);
  ASSERT_EQ(second.Add(floats.data() + 2 * from, floats.size() / 2 - from), AudioResult::kOk);
  const LoudnessMeter* parts[] = {&first, &second};
  LoudnessReport two;
  ASSERT_EQ(LoudnessMeter::MeasureParts(parts, 2, &two), AudioResult::kOk);
  ASSERT_TRUE(two.hasAudio);
  EXPECT_NEAR(two.integratedLufs, one.integratedLufs, 0.01);
  EXPECT_EQ(two.rangeLu, 0.0);  // not measured for a gain
  EXPECT_NEAR(two.truePeakDbtp, one.truePeakDbtp, 0.001);
  EXPECT_EQ(two.samplePeakDbfs, one.samplePeakDbfs);
  EXPECT_GT(two.truePeakDbtp, two.samplePeakDbfs);  // the alternating run peaks between samples

  // Parts of different streams are refused.
  LoudnessMeter mono;
  ASSERT_EQ(mono.Open(1, kRate), AudioResult::kOk);
  const LoudnessMeter* mixed[] = {&first, &mono};
  EXPECT_EQ(LoudnessMeter::MeasureParts(mixed, 2, &two), AudioResult::kUnsupportedFormat);
  LoudnessMeter closed;
  const LoudnessMeter* unopened[] = {&first, &closed};
  EXPECT_EQ(LoudnessMeter::MeasureParts(unopened, 2, &two), AudioResult::kNotOpen);
}

}  // namespace

// The bound of the true peak that a level-only meter gives must hold for
// every signal: sines with their peak between the samples, up to the top of
// the band, and blocks of full-scale samples of random signs (the worst a
// stream can do to an oversampler is to line its signs up with a phase's
// coefficients). It must also stay close enough to be worth having.
TEST(AudioLoudness, TheTruePeakBoundHoldsAtEveryRate) {
  for (int rate : {8000, 22050, 32000, 44100, 48000, 88200, 96000, 192000}) {
    SCOPED_TRACE(testing::Message() << rate << " Hz");
    double headroom = TruePeakHeadroom(rate);
    ASSERT_TRUE(std::isfinite(headroom));
    EXPECT_GE(headroom, 1.0);
    EXPECT_LT(headroom, 4.0);  // under 12 dB
    std::vector<std::vector<float>> signals;
    for (double f : {rate / 4.0, rate * 0.45, rate * 0.49, 997.0}) {
      std::vector<float> x(static_cast<size_t>(rate / 2));
      for (size_t n = 0; n < x.size(); ++n) {
        x[n] = static_cast<float>(0.5 * std::sin(2 * kPi * f * static_cast<double>(n) / rate + 0.785));
      }
      signals.push_back(x);
    }
    uint32_t seed = 12345;
    for (int s = 0; s < 4; ++s) {
      std::vector<float> x(static_cast<size_t>(rate / 4));
      for (float& v : x) {
        seed = seed * 1664525u + 1013904223u;
        v = (seed >> 31) != 0 ? 1.0f : -1.0f;
      }
      signals.push_back(x);
    }
    for (const std::vector<float>& x : signals) {
      LoudnessMeter measured;
      LoudnessMeter level;
      ASSERT_EQ(measured.Open(1, rate, LoudnessScope::kForGain), AudioResult::kOk);
      ASSERT_EQ(level.Open(1, rate, LoudnessScope::kLevel), AudioResult::kOk);
      ASSERT_EQ(measured.Add(x.data(), x.size()), AudioResult::kOk);
      ASSERT_EQ(level.Add(x.data(), x.size()), AudioResult::kOk);
      LoudnessReport m;
      LoudnessReport l;
      ASSERT_EQ(measured.Measure(&m), AudioResult::kOk);
      ASSERT_EQ(level.Measure(&l), AudioResult::kOk);
      EXPECT_TRUE(l.truePeakIsBound);
      EXPECT_GE(l.truePeakDbtp, m.truePeakDbtp);
      EXPECT_EQ(l.integratedLufs, m.integratedLufs);
      EXPECT_EQ(l.samplePeakDbfs, m.samplePeakDbfs);
      EXPECT_NEAR(l.truePeakDbtp, l.samplePeakDbfs + 20 * std::log10(headroom), 1e-9);
    }
  }
}
