// The converter with the audio processing settings, end to end and against
// independent references: outputs at the defaults byte for byte as the
// 16-bit path makes them (re-encoded here through the binding's frame calls),
// the loudness line and record, normalised outputs measured again by
// ffmpeg's ebur128 filter, studio sample formats within dither noise of the
// 16-bit signal, and resampled tones free of images.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/ebur128_reference.h"
#include "common/log_list.h"
#include "layerforge/audio_conversion.h"
#include "layerforge/decode_to_wave.h"
#include "layerforge/encoder_binding.h"
#include "layerforge/loudness_record.h"
#include "layerforge/pcm_feed.h"
#include "layerforge/settings.h"
#include "layerforge/test_bytes.h"
#include "layerforge/test_log.h"
#include "layerforge/watcher.h"
#include "layerforge/wave_file.h"
#include "layerforge/wave_test_bytes.h"
#include "mpegdec/mpeg_decoder.h"
#include "platform/home.h"

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.14159265358979323846;

CaptureSink g_lines;

bool HaveTool(const char* tool) {
  std::string command = std::string("command -v ") + tool + " > /dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// A two-tone signal with an envelope that moves, at amplitude (full scale
// 1.0): left and right differ a little. frames x channels values.
std::vector<double> Programme(int channels, int frequency, double seconds, double amplitude) {
  size_t frames = static_cast<size_t>(seconds * frequency);
  std::vector<double> out(frames * static_cast<size_t>(channels));
  for (size_t n = 0; n < frames; ++n) {
    double t = static_cast<double>(n) / frequency;
    double envelope = 0.6 + 0.4 * std::sin(2 * kPi * 0.5 * t);
    for (int c = 0; c < channels; ++c) {
      double v = 0.6 * std::sin(2 * kPi * (440.0 + 110 * c) * t) + 0.4 * std::sin(2 * kPi * 1250.0 * t);
      out[n * static_cast<size_t>(channels) + static_cast<size_t>(c)] = amplitude * envelope * v;
    }
  }
  return out;
}

std::vector<int16_t> To16(const std::vector<double>& x) {
  std::vector<int16_t> out(x.size());
  for (size_t i = 0; i < x.size(); ++i)
    out[i] = static_cast<int16_t>(std::lround(std::clamp(x[i] * 32768.0, -32768.0, 32767.0)));
  return out;
}

// The samples of one stored format, little-endian.
Bytes Encode(const std::vector<double>& x, int tag, int bits) {
  Bytes b;
  for (double v : x) {
    if (tag == 3 && bits == 32) {
      float f = static_cast<float>(v);
      uint32_t u;
      std::memcpy(&u, &f, 4);
      AppendLe(&b, u, 4);
    } else if (tag == 3) {
      uint64_t u;
      std::memcpy(&u, &v, 8);
      AppendLe(&b, static_cast<uint32_t>(u), 4);
      AppendLe(&b, static_cast<uint32_t>(u >> 32), 4);
    } else if (bits == 8) {
      long s = std::lround(std::clamp(v * 128.0, -128.0, 127.0)) + 128;
      b.push_back(static_cast<uint8_t>(s));
    } else {
      double scale = std::ldexp(1.0, bits - 1);
      long long s = std::llround(std::clamp(v * scale, -scale, scale - 1));
      for (int i = 0; i < bits / 8; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint64_t>(s) >> (8 * i)));
    }
  }
  return b;
}

Bytes Wave(int tag, int channels, int frequency, int bits, const Bytes& data, bool extensible = false) {
  if (!extensible) return SimpleWave(tag, channels, static_cast<uint32_t>(frequency), bits, data);
  Bytes fmt = ExtensiblePayload(tag, channels, static_cast<uint32_t>(frequency), bits, bits);
  fmt[12] = static_cast<uint8_t>(channels * bits / 8);  // block align
  uint32_t rate = static_cast<uint32_t>(frequency * channels * bits / 8);
  for (int i = 0; i < 4; ++i) fmt[8 + static_cast<size_t>(i)] = static_cast<uint8_t>(rate >> (8 * i));
  return Riff(JoinBytes({PaddedChunk("fmt ", fmt), PaddedChunk("data", data)}));
}

// Everything a PcmFeed makes of a WAVE file under plan.
std::vector<int16_t> Feed(const std::string& path, const ConversionPlan& plan, double gainDb = 0) {
  WaveFile wave;
  std::vector<int16_t> out;
  if (WaveOpenStudioRead(path.c_str(), &wave) < 0) return out;
  PcmFeed feed;
  if (feed.Start(plan, WaveSampleFormat(wave), gainDb) != 0) return out;
  std::vector<int16_t> block(1152 * 2 * 3);
  long frames;
  while ((frames = feed.Fill(&wave, block.data(), 1152 * 3)) > 0)
    out.insert(out.end(), block.begin(), block.begin() + frames * plan.outChannels);
  WaveClose(&wave);
  return out;
}

// The level of frequency in one channel of x (rectangular window over whole
// periods of 1 Hz), in dB relative to full scale for a sine.
double ToneLevel(const std::vector<int16_t>& x, int channels, int rate, double frequency, size_t start,
                 size_t count) {
  double re = 0, im = 0;
  for (size_t n = 0; n < count; ++n) {
    double v = x[(start + n) * static_cast<size_t>(channels)] / 32768.0;
    double phase = 2 * kPi * frequency * static_cast<double>(n) / rate;
    re += v * std::cos(phase);
    im += v * std::sin(phase);
  }
  double amplitude = 2 * std::sqrt(re * re + im * im) / static_cast<double>(count);
  return 20 * std::log10(amplitude + 1e-30);
}

class AudioConversion : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    MpegDecoderInit();
    LogInit(&g_lines);
  }

  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::path(::testing::TempDir()) / (std::string("lfaudio_") + info->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "home");
    SetHomeFolder((root_ / "home").string().c_str());
    const char* build = std::getenv("ORVO_TEST_BUILD_DIR");
    SetEncoderLibraryFolder(build ? (std::string(build) + "/bin").c_str() : "");
    PutAudioSettings(AudioSettings{});
    g_lines.Take();
  }
  void TearDown() override {
    PutAudioSettings(AudioSettings{});
    SetEncoderLibraryFolder(nullptr);
    SetHomeFolder(nullptr);
  }

  std::string Path(const std::string& name) { return (root_ / name).string(); }
  std::string Temporary() { return (root_ / "home" / "mpegdecoded.tmp").string(); }

  ConversionResult Convert(const std::string& in, const std::string& out, int channelsIndex,
                           int bitRateIndex, const AudioSettings& audio) {
    ConverterSettings s;
    s.ChannelsIndex = static_cast<int8_t>(channelsIndex);
    s.BitRateIndex = static_cast<int8_t>(bitRateIndex);
    PutAudioSettings(audio);
    return ConvertFile(in.c_str(), out.c_str(), s, Temporary().c_str());
  }

  fs::path root_;
};

// The 16-bit path as it has always been, rebuilt from the binding's frame
// calls: folds or spreads the channels (integer mean), encodes whole frames,
// pads the last with silence.
Bytes ReferenceEncoding(const std::string& wavePath, int channels, int jointStereo, int bitrate) {
  WaveFile wave;
  Bytes out;
  if (WaveOpenRead(wavePath.c_str(), &wave) < 0) return out;
  std::vector<int16_t> in((wave.dataSize) / 2);
  int got = WaveRead(&wave, in.data(), in.size() * 2);
  in.resize(static_cast<size_t>(std::max(got, 0)) / 2);
  int fileChannels = wave.channels;
  int frequency = wave.frequency;
  WaveClose(&wave);
  std::vector<int16_t> samples;
  size_t frames = in.size() / static_cast<size_t>(fileChannels);
  for (size_t i = 0; i < frames; ++i) {
    if (fileChannels == 2 && channels == 1) {
      samples.push_back(static_cast<int16_t>((in[2 * i] + in[2 * i + 1]) / 2));
    } else if (fileChannels == 1 && channels == 2) {
      samples.push_back(in[i]);
      samples.push_back(in[i]);
    } else {
      for (int c = 0; c < channels; ++c) samples.push_back(in[i * static_cast<size_t>(channels) + static_cast<size_t>(c)]);
    }
  }
  size_t frame = 1152u * static_cast<size_t>(channels);
  samples.resize((samples.size() + frame - 1) / frame * frame, 0);
  if (LoadEncoder(2) != 2 || OpenEncoderStream(frequency, channels, jointStereo, bitrate, 1) != 0) return out;
  std::vector<uint8_t> bytes(kEncoderFinishRoom);
  for (size_t at = 0; at < samples.size(); at += frame) {
    int n = EncodeFrame(samples.data() + at, bytes.data());
    if (n < 0) return Bytes{};
    out.insert(out.end(), bytes.begin(), bytes.begin() + n);
  }
  int n = FinishEncoderStream(bytes.data());
  if (n > 0) out.insert(out.end(), bytes.begin(), bytes.begin() + n);
  UnloadEncoder();
  return out;
}

TEST_F(AudioConversion, DefaultsLeaveEveryOutputAsTheSixteenBitPathMakesIt) {
  // MPEG inputs, made by the converter itself from tones.
  struct MpegInput {
    const char* name;
    int channels, frequency;
  } mpegInputs[] = {{"stereo44.mp2", 2, 44100}, {"mono48.mp2", 1, 48000}};
  for (const MpegInput& m : mpegInputs) {
    std::string wave = Path(std::string(m.name) + ".wav");
    WriteBytes(wave, SimpleWave(1, m.channels, static_cast<uint32_t>(m.frequency), 16,
                                SampleBytes(To16(Programme(m.channels, m.frequency, 1.0, 0.3)))));
    ASSERT_EQ(Convert(wave, Path(m.name), 3, 8, AudioSettings{}), ConversionResult::kDone) << m.name;
  }
  struct Input {
    std::string name;
    int channels, frequency;
    bool mpeg;
  };
  std::vector<Input> inputs;
  for (int channels : {1, 2}) {
    for (int frequency : {32000, 44100, 48000}) {
      std::string name = "w" + std::to_string(channels) + "_" + std::to_string(frequency) + ".wav";
      WriteBytes(Path(name), SimpleWave(1, channels, static_cast<uint32_t>(frequency), 16,
                                        SampleBytes(To16(Programme(channels, frequency, 1.3, 0.5)))));
      inputs.push_back({name, channels, frequency, false});
    }
  }
  for (const MpegInput& m : mpegInputs) inputs.push_back({m.name, m.channels, m.frequency, true});

  struct Setting {
    int index;  // ChannelsIndex: 0 mono, 1 stereo, 3 joint (the source's layout)
    int bitRateIndex;
  } settings[] = {{0, 3}, {1, 8}, {3, 5}};
  for (const Input& in : inputs) {
    for (const Setting& s : settings) {
      std::string label = in.name + " channels index " + std::to_string(s.index);
      std::string out = Path("out.mp2");
      ASSERT_EQ(Convert(Path(in.name), out, s.index, s.bitRateIndex, AudioSettings{}), ConversionResult::kDone) << label;
      std::string source = Path(in.name);
      int sourceChannels = in.channels;
      if (in.mpeg) {
        source = Path("reference_decoded.wav");
        ProgressCallback quiet = [](void*, const char*) { return 0; };
        ASSERT_EQ(DecodeMpegToWave(Path(in.name).c_str(), source.c_str(), in.channels, in.frequency,
                                   quiet, nullptr),
                  0)
            << label;
      }
      int channels = s.index == 0 ? 1 : s.index == 1 ? 2 : sourceChannels;
      // Neither the WAVE inputs nor the converter's own stereo MPEG are joint stereo.
      Bytes expected = ReferenceEncoding(source, channels, 0, RequestedBitrate(s.bitRateIndex, channels));
      ASSERT_FALSE(expected.empty()) << label;
      EXPECT_TRUE(ReadBytes(out) == expected) << label;
    }
  }
}

TEST_F(AudioConversion, LoudnessIsLoggedAndRecordedForEveryConversion) {
  // A stereo 1 kHz sine at -20 dBFS measures -20 LUFS (EBU Tech 3341).
  std::vector<double> tone(2 * 48000 * 3);
  for (size_t n = 0; n < tone.size() / 2; ++n)
    tone[2 * n] = tone[2 * n + 1] = std::pow(10.0, -20 / 20.0) * std::sin(2 * kPi * 1000.0 * n / 48000);
  WriteBytes(Path("tone.wav"), SimpleWave(1, 2, 48000, 16, SampleBytes(To16(tone))));
  WriteBytes(Path("silence, quiet.wav"), SimpleWave(1, 2, 48000, 16, Bytes(4 * 48000, 0)));

  ASSERT_EQ(Convert(Path("tone.wav"), Path("tone.mp2"), 1, 8, AudioSettings{}), ConversionResult::kDone);
  ASSERT_EQ(Convert(Path("silence, quiet.wav"), Path("silence.mp2"), 1, 8, AudioSettings{}), ConversionResult::kDone);
  std::vector<std::string> lines = g_lines.Take();
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  ASSERT_EQ(lines.size(), 4u) << all;
  EXPECT_NE(lines[0].find("MPEG software encoded Ok"), std::string::npos) << all;
  EXPECT_NE(lines[1].find(Path("tone.wav") + ": -20.0 LUFS, LRA 0.0 LU, true peak -20.0 dBTP"), std::string::npos)
      << all;
  EXPECT_NE(lines[3].find(Path("silence, quiet.wav") + ": no measurable audio"), std::string::npos) << all;

  std::ifstream record((root_ / "home" / kLoudnessRecordName).string());
  std::vector<std::string> rows;
  for (std::string row; std::getline(record, row);) rows.push_back(row);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], "time,input,output,LUFS,LRA,dBTP,gain");
  EXPECT_NE(rows[1].find("," + Path("tone.wav") + "," + Path("tone.mp2") + ",-20.0,0.0,-20.0,+0.0"),
            std::string::npos)
      << rows[1];
  EXPECT_NE(rows[2].find(",\"" + Path("silence, quiet.wav") + "\"," + Path("silence.mp2") + ",,,,+0.0"),
            std::string::npos)
      << rows[2];
}

TEST_F(AudioConversion, ARecordThatCannotBeWrittenIsLogged) {
  fs::create_directories(root_ / "record.csv");  // a folder where the file should be
  LoudnessOutcome l;
  EXPECT_EQ(RecordLoudness(Path("record.csv").c_str(), "in.wav", "out.mp2", l), -1);
  std::vector<std::string> lines = g_lines.Take();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find("ERROR writing the loudness record " + Path("record.csv")), std::string::npos);
}

TEST_F(AudioConversion, LinesAndRowsFromTable) {
  struct Case {
    const char* name;
    LoudnessOutcome l;
    const char* line;
    const char* row;
  } cases[] = {
      {"measured", {true, -17.94, 5.21, -0.33, false, 0, false},
       "a.wav: -17.9 LUFS, LRA 5.2 LU, true peak -0.3 dBTP", "T,a.wav,b.mp2,-17.9,5.2,-0.3,+0.0\n"},
      {"gain", {true, -23.0, 4.0, -6.0, true, 5.12, false},
       "a.wav: -23.0 LUFS, LRA 4.0 LU, true peak -6.0 dBTP, gain +5.1 dB", "T,a.wav,b.mp2,-23.0,4.0,-6.0,+5.1\n"},
      {"lowered", {true, -25.5, 4.0, -1.0, true, 2.5, true},
       "a.wav: -25.5 LUFS, LRA 4.0 LU, true peak -1.0 dBTP, gain +2.5 dB lowered to the true-peak ceiling",
       "T,a.wav,b.mp2,-25.5,4.0,-1.0,+2.5\n"},
      {"negative gain", {true, -23.0, 1.0, -9.0, true, -7.0, false},
       "a.wav: -23.0 LUFS, LRA 1.0 LU, true peak -9.0 dBTP, gain -7.0 dB", "T,a.wav,b.mp2,-23.0,1.0,-9.0,-7.0\n"},
      {"nothing measurable", {}, "a.wav: no measurable audio", "T,a.wav,b.mp2,,,,+0.0\n"},
  };
  for (const Case& c : cases) {
    char line[256];
    char row[256];
    FormatLoudnessLine(line, sizeof line, "a.wav", c.l);
    FormatLoudnessRow(row, sizeof row, "T", "a.wav", "b.mp2", c.l);
    EXPECT_STREQ(line, c.line) << c.name;
    EXPECT_STREQ(row, c.row) << c.name;
  }
}

// ffmpeg's ebur128 filter on a file: integrated loudness and true peak.
bool MeasureWithFfmpeg(const std::string& path, double* lufs, double* peak) {
  int status = -1;
  std::string log = RunEbur128(path, &status);
  *lufs = Ebur128SummaryValue(log, "I:");
  *peak = Ebur128SummaryValue(log, "Peak:");
  return !std::isnan(*lufs) && !std::isnan(*peak);
}

TEST_F(AudioConversion, NormalisedOutputsMeasureAtTheTargetOrTheCeiling) {
  if (!HaveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
  // A quiet programme (about -31 LUFS; long enough for the first pass to
  // read it in two halves) and a peaky one: clicks over a quiet bed, whose
  // peak stops the gain well before the target.
  WriteBytes(Path("quiet.wav"),
             SimpleWave(1, 2, 44100, 16, SampleBytes(To16(Programme(2, 44100, 12.0, 0.05)))));
  std::vector<double> peaky = Programme(2, 44100, 6.0, 0.02);
  for (size_t n = 0; n < peaky.size(); n += 2 * 22050) {
    for (size_t k = 0; k < 40 && n + k < peaky.size(); ++k) peaky[n + k] = 0.7 * std::sin(2 * kPi * k / 40.0);
  }
  WriteBytes(Path("peaky.wav"), SimpleWave(1, 2, 44100, 16, SampleBytes(To16(peaky))));
  // The same quiet programme as Layer II, measured from its decoded file.
  ASSERT_EQ(Convert(Path("quiet.wav"), Path("quiet.mp2"), 1, 9, AudioSettings{}), ConversionResult::kDone);

  struct Case {
    const char* in;
    double target;
    double ceiling;
    bool atCeiling;
  } cases[] = {
      {"quiet.wav", -23.0, -1.0, false},
      {"quiet.wav", -16.0, -1.0, false},
      {"quiet.mp2", -18.0, -1.0, false},
      {"peaky.wav", -16.0, -3.0, true},
  };
  for (const Case& c : cases) {
    AudioSettings audio;
    audio.Normalize = true;
    audio.TargetLufs = c.target;
    audio.TruePeakCeiling = c.ceiling;
    std::string out = Path("normalised.mp2");
    g_lines.Take();
    ASSERT_EQ(Convert(Path(c.in), out, 1, 9, audio), ConversionResult::kDone) << c.in;
    std::vector<std::string> lines = g_lines.Take();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(", gain +"), std::string::npos) << lines.back();
    EXPECT_EQ(lines.back().find("lowered to the true-peak ceiling") != std::string::npos, c.atCeiling)
        << lines.back();
    double lufs = 0, peak = 0;
    ASSERT_TRUE(MeasureWithFfmpeg(out, &lufs, &peak)) << c.in;
    if (c.atCeiling) {
      EXPECT_NEAR(peak, c.ceiling, 0.5) << c.in;
      EXPECT_LT(lufs, c.target - 0.5) << c.in;
    } else {
      EXPECT_NEAR(lufs, c.target, 0.5) << c.in << " " << c.target;
      EXPECT_LT(peak, c.ceiling + 0.5) << c.in;
    }
  }
}

// The first pass reads a long file in two halves at once; it must report
// what one meter reading the whole file reports, for a file whose channels
// are mapped on the way (mono out as stereo) and for one whose length is no
// whole number of the meter's steps.
TEST_F(AudioConversion, TheFirstPassMeasuresALongFileAsOneMeterDoes) {
  struct Case {
    const char* name;
    int channels, outChannels, frequency;
    double seconds;
  } cases[] = {{"stereo", 2, 2, 44100, 21.37}, {"mono out as stereo", 1, 2, 22050, 12.0},
               {"short", 2, 1, 48000, 6.0}};
  for (const Case& c : cases) {
    std::vector<double> x = Programme(c.channels, c.frequency, c.seconds, 0.3);
    // A louder second half, with a peak at the middle.
    for (size_t i = x.size() / 2; i < x.size(); ++i) x[i] *= 2.5;
    x[x.size() / 2 + 1] = 0.98;
    std::string path = Path("long.wav");
    WriteBytes(path, Wave(1, c.channels, c.frequency, 24, Encode(x, 1, 24)));
    ConversionPlan plan =
        PlanConversion(SourceAudio{false, 1, 24, c.channels, c.frequency}, c.outChannels, [] {
          AudioSettings a;
          a.Normalize = true;
          return a;
        }());
    LoudnessReport twoHalves;
    ASSERT_EQ(MeasureWaveLoudness(path.c_str(), plan, LoudnessScope::kForGain, &twoHalves), 0)
        << c.name;
    LoudnessReport level;
    ASSERT_EQ(MeasureWaveLoudness(path.c_str(), plan, LoudnessScope::kLevel, &level), 0) << c.name;

    std::vector<float> frames;
    size_t count = x.size() / static_cast<size_t>(c.channels);
    for (size_t n = 0; n < count; ++n) {
      double left = std::round(x[n * c.channels] * 8388608) / 8388608;
      double right = std::round(x[n * c.channels + c.channels - 1] * 8388608) / 8388608;
      if (c.outChannels == 1) {
        frames.push_back(static_cast<float>((left + right) / 2));
      } else {
        frames.push_back(static_cast<float>(left));
        frames.push_back(static_cast<float>(right));
      }
    }
    LoudnessMeter meter;
    ASSERT_EQ(meter.Open(c.outChannels, c.frequency, LoudnessScope::kForGain), AudioResult::kOk);
    ASSERT_EQ(meter.Add(frames.data(), count), AudioResult::kOk);
    LoudnessReport one;
    ASSERT_EQ(meter.Measure(&one), AudioResult::kOk);
    ASSERT_TRUE(twoHalves.hasAudio) << c.name;
    EXPECT_NEAR(twoHalves.integratedLufs, one.integratedLufs, 0.01) << c.name;
    EXPECT_NEAR(twoHalves.truePeakDbtp, one.truePeakDbtp, 0.001) << c.name;
    EXPECT_NEAR(twoHalves.samplePeakDbfs, one.samplePeakDbfs, 0.001) << c.name;
    // Measured for the level only: the same level and sample peak, and a
    // true peak that is a bound, at or over the one measured.
    EXPECT_FALSE(twoHalves.truePeakIsBound);
    EXPECT_TRUE(level.truePeakIsBound);
    EXPECT_EQ(level.integratedLufs, twoHalves.integratedLufs) << c.name;
    EXPECT_EQ(level.samplePeakDbfs, twoHalves.samplePeakDbfs) << c.name;
    EXPECT_GE(level.truePeakDbtp, one.truePeakDbtp) << c.name;
  }
  // A damaged header's frequency outside the meter's range (a few hertz, or
  // the largest the reader takes) is refused before the halves are planned.
  for (int frequency : {3, 4, 7999, 192001, 2147483647}) {
    std::string path = Path("odd.wav");
    WriteBytes(path, Wave(1, 2, frequency, 16, Encode(std::vector<double>(2000, 0.1), 1, 16)));
    ConversionPlan plan = PlanConversion(SourceAudio{false, 1, 16, 2, frequency}, 2, [] {
      AudioSettings a;
      a.Normalize = true;
      return a;
    }());
    LoudnessReport report;
    EXPECT_EQ(MeasureWaveLoudness(path.c_str(), plan, LoudnessScope::kLevel, &report), -1)
        << frequency;
  }
}

// The gain chosen from the level and only as much of the true peak as can
// matter is the gain that measuring the whole file's true peak gives, for
// programmes whose peaks are steady, sparse, between the samples or far over
// full scale, and targets and ceilings that leave the peak out, make a few
// stretches matter or most of them (the steady programme to -9 LUFS: every
// stretch, in runs of 16 on both meters), at 44.1 kHz (4x oversampling) and
// 96 kHz (2x), with the peaks of one programme right at the edges of the
// stretches and of the runs.
TEST_F(AudioConversion, TheGainIsTheOneTheWholeTruePeakGives) {
  constexpr int kRate = 44100;
  struct Signal {
    const char* name;
    int tag, bits;
    std::vector<double> x;  // stereo
    int rate = kRate;
  };
  std::vector<Signal> signals;
  std::vector<double> steady = Programme(2, kRate, 12.0, 0.4);
  signals.push_back({"steady", 1, 24, steady});
  // Speech-like: bursts with pauses, one loud syllable.
  std::vector<double> speech = Programme(2, kRate, 12.0, 0.2);
  for (size_t n = 0; n < speech.size() / 2; ++n) {
    double t = static_cast<double>(n) / kRate;
    double envelope = std::fmod(t, 0.7) < 0.35 ? 1.0 : 0.05;
    if (t > 6.0 && t < 6.3) envelope = 4.5;
    speech[2 * n] *= envelope;
    speech[2 * n + 1] *= envelope;
  }
  signals.push_back({"speech", 1, 16, speech});
  // A quiet bed with one burst at a quarter of the rate whose peaks fall
  // between the samples (3 dB over them), and one of full-scale samples of
  // alternating pairs of signs, the oversampler's hardest.
  std::vector<double> between = Programme(2, kRate, 12.0, 0.02);
  for (size_t n = 3 * kRate; n < 3 * kRate + 2000; ++n) {
    double v = 0.7 * std::sin(kPi / 2 * static_cast<double>(n) + kPi / 4);
    between[2 * n] = between[2 * n + 1] = v;
  }
  for (size_t n = 8 * kRate; n < 8 * kRate + 64; ++n) {
    double v = (n / 2) % 2 == 0 ? 0.95 : -0.95;
    between[2 * n] = between[2 * n + 1] = v;
  }
  signals.push_back({"between", 3, 32, between});
  // At 96 kHz, bursts of full-scale samples of alternating pairs of signs,
  // the loudest peak of a programme each: one in the last frames of a
  // stretch, whose oversampled peak comes out while the next stretch is read
  // (that stretch's own samples are quiet); one across the edge of two runs
  // of 16 stretches in a loud passage (the run after it must start from the
  // samples before the edge).
  constexpr int kHighRate = 96000;
  auto burst = [](std::vector<double>* x, uint64_t from, uint64_t to, double level) {
    for (uint64_t n = from; n < to; ++n) {
      double v = (n / 2) % 2 == 0 ? level : -level;
      (*x)[2 * n] = (*x)[2 * n + 1] = v;
    }
  };
  std::vector<double> tail = Programme(2, kHighRate, 6.0, 0.02);
  burst(&tail, 20 * kPeakStretchFrames - 10, 20 * kPeakStretchFrames, 0.95);
  signals.push_back({"tail of a stretch", 1, 24, tail, kHighRate});
  std::vector<double> runs = Programme(2, kHighRate, 6.0, 0.3);
  for (uint64_t edge : {16 * kPeakStretchFrames, 32 * kPeakStretchFrames, 48 * kPeakStretchFrames})
    burst(&runs, edge - 8, edge + 8, edge == 32 * kPeakStretchFrames ? 0.97 : 0.9);
  signals.push_back({"edge of a run", 1, 24, runs, kHighRate});
  signals.push_back({"steady at 96 kHz", 1, 24, Programme(2, kHighRate, 6.0, 0.4), kHighRate});
  // Float samples far over full scale: the bound is not trusted there.
  std::vector<double> huge = steady;
  for (double& v : huge) v *= 1e6;
  signals.push_back({"huge", 3, 32, huge});

  std::map<GainReading, int> readings;
  for (const Signal& sig : signals) {
    std::string path = Path("gain.wav");
    WriteBytes(path, Wave(sig.tag, 2, sig.rate, sig.bits, Encode(sig.x, sig.tag, sig.bits)));
    for (double target : {-23.0, -16.0, -9.0}) {
      for (double ceiling : {-1.0, -3.0, -6.0}) {
        SCOPED_TRACE(testing::Message() << sig.name << " to " << target << " LUFS, ceiling "
                                        << ceiling);
        AudioSettings audio;
        audio.Normalize = true;
        audio.TargetLufs = target;
        audio.TruePeakCeiling = ceiling;
        ConversionPlan plan =
            PlanConversion(SourceAudio{false, sig.tag, sig.bits, 2, sig.rate}, 2, audio);
        GainChoice chosen;
        GainReading reading = GainReading::kLevelOnly;
        ASSERT_EQ(ChooseFileGain(path.c_str(), plan, sig.rate, audio, &chosen, &reading), 0);
        ++readings[reading];
        LoudnessReport whole;
        ASSERT_EQ(MeasureWaveLoudness(path.c_str(), plan, LoudnessScope::kForGain, &whole), 0);
        GainChoice expected = ChooseNormalisationGain(
            whole.hasAudio ? whole.integratedLufs : -INFINITY, whole.truePeakDbtp, target, ceiling);
        EXPECT_EQ(chosen.gainDb, expected.gainDb);
        EXPECT_EQ(chosen.limit, expected.limit);
      }
    }
  }
  // Every way of reading was taken.
  EXPECT_GT(readings[GainReading::kLevelOnly], 0);
  EXPECT_GT(readings[GainReading::kStretches], 0);
  EXPECT_GT(readings[GainReading::kWholeAgain], 0);
}

TEST_F(AudioConversion, StudioFormatsComeOutWithinDitherOfTheSixteenBitSignal) {
  // One signal in every format: 16-bit values exactly, so that the wider
  // formats hold the same audio and only the dither may move a sample.
  std::vector<int16_t> reference = To16(Programme(2, 48000, 1.0, 0.7));
  std::vector<double> exact(reference.size());
  for (size_t i = 0; i < exact.size(); ++i) exact[i] = reference[i] / 32768.0;
  struct Case {
    const char* name;
    int tag, bits;
    bool extensible;
  } cases[] = {
      {"24-bit", 1, 24, false},      {"24-bit extensible", 1, 24, true}, {"32-bit", 1, 32, false},
      {"float", 3, 32, false},       {"float extensible", 3, 32, true},  {"double", 3, 64, false},
  };
  ConversionPlan plan = PlanConversion(SourceAudio{false, 1, 24, 2, 48000}, 2, AudioSettings{});
  for (const Case& c : cases) {
    std::string path = Path("studio.wav");
    WriteBytes(path, Wave(c.tag, 2, 48000, c.bits, Encode(exact, c.tag, c.bits), c.extensible));
    std::vector<int16_t> got = Feed(path, plan);
    ASSERT_EQ(got.size(), reference.size()) << c.name;
    double sum = 0, squares = 0;
    int worst = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      int d = got[i] - reference[i];
      worst = std::max(worst, std::abs(d));
      sum += d;
      squares += d * d;
    }
    double n = static_cast<double>(got.size());
    EXPECT_LE(worst, 1) << c.name;
    EXPECT_NEAR(sum / n, 0.0, 0.01) << c.name;  // no bias
    // TPDF dither on whole steps: one sample in four moves by one step.
    EXPECT_NEAR(squares / n, 0.25, 0.02) << c.name;
  }
  // 16-bit and 8-bit integer samples pass exactly: nothing to dither.
  WriteBytes(Path("sixteen.wav"), Wave(1, 2, 48000, 16, SampleBytes(reference), true));
  EXPECT_TRUE(Feed(Path("sixteen.wav"), plan) == reference);
  std::vector<double> coarse(exact.size());
  for (size_t i = 0; i < coarse.size(); ++i) coarse[i] = std::round(exact[i] * 128) / 128;
  WriteBytes(Path("eight.wav"), Wave(1, 2, 48000, 8, Encode(coarse, 1, 8)));
  std::vector<int16_t> eight = Feed(Path("eight.wav"), plan);
  ASSERT_EQ(eight.size(), coarse.size());
  for (size_t i = 0; i < eight.size(); ++i) ASSERT_EQ(eight[i], std::lround(std::min(coarse[i], 127.0 / 128) * 32768)) << i;

  // And a studio file converts through the watcher's path.
  WriteBytes(Path("float.wav"), Wave(3, 2, 48000, 32, Encode(exact, 3, 32)));
  EXPECT_EQ(Convert(Path("float.wav"), Path("float.mp2"), 1, 8, AudioSettings{}), ConversionResult::kDone);
}

TEST_F(AudioConversion, ResampledTonesStayAtTheirFrequencyWithoutImages) {
  struct Case {
    const char* name;
    int from;
    double extraTone;  // Hz above the new Nyquist frequency that must go, 0: none
  } cases[] = {{"96 kHz", 96000, 30000.0}, {"22.05 kHz", 22050, 0.0}, {"44.1 kHz", 44100, 0.0}};
  for (const Case& c : cases) {
    std::vector<double> x(static_cast<size_t>(c.from * 3 / 2));
    for (size_t n = 0; n < x.size(); ++n) {
      double t = static_cast<double>(n) / c.from;
      x[n] = 0.5 * std::sin(2 * kPi * 1000.0 * t) + (c.extraTone > 0 ? 0.25 * std::sin(2 * kPi * c.extraTone * t) : 0);
    }
    std::string path = Path("rate.wav");
    WriteBytes(path, Wave(1, 1, c.from, 24, Encode(x, 1, 24)));
    ConversionPlan plan = PlanConversion(SourceAudio{false, 1, 24, 1, c.from}, 1, [] {
      AudioSettings a;
      a.OutputSampleRate = 48000;
      return a;
    }());
    ASSERT_TRUE(plan.resample);
    std::vector<int16_t> y = Feed(path, plan);
    EXPECT_NEAR(static_cast<double>(y.size()), 48000 * 1.5, 2.0) << c.name;
    ASSERT_GT(y.size(), 60000u);
    double tone = ToneLevel(y, 1, 48000, 1000.0, 6000, 48000);
    EXPECT_NEAR(tone, 20 * std::log10(0.5), 0.05) << c.name;
    std::vector<double> elsewhere;
    for (double f = 250; f < 24000; f += 250) {
      if (f != 1000) elsewhere.push_back(f);
    }
    // The images of the tone around the input's frequency, and the alias of
    // the tone above the new Nyquist frequency.
    elsewhere.push_back(c.from - 1000.0);
    elsewhere.push_back(c.from + 1000.0);
    if (c.extraTone > 0) elsewhere.push_back(48000 - c.extraTone);
    for (double f : elsewhere) {
      if (f >= 24000) continue;
      EXPECT_LT(ToneLevel(y, 1, 48000, f, 6000, 48000) - tone, -100.0) << c.name << " at " << f << " Hz";
    }
  }
}

// sox's `rate -v` as a second resampler: the same length, the same tone
// level, and in neither output anything else (every 250 Hz, the images of
// the tone around the input's frequency) above -100 dB under the tone.
TEST_F(AudioConversion, ResamplingAgreesWithSox) {
  if (!HaveTool("sox")) GTEST_SKIP() << "sox is not installed";
  for (int from : {96000, 22050}) {
    std::vector<double> x(static_cast<size_t>(from * 3 / 2));
    for (size_t n = 0; n < x.size(); ++n) x[n] = 0.5 * std::sin(2 * kPi * 1000.0 * static_cast<double>(n) / from);
    std::string path = Path("sox_in.wav");
    WriteBytes(path, Wave(1, 1, from, 24, Encode(x, 1, 24)));
    std::string soxOut = Path("sox_out.wav");
    ASSERT_EQ(std::system(("sox '" + path + "' -b 16 '" + soxOut + "' rate -v 48000").c_str()), 0);
    WaveFile wave;
    ASSERT_GE(WaveOpenRead(soxOut.c_str(), &wave), 0);
    std::vector<int16_t> sox(wave.dataSize / 2);
    sox.resize(static_cast<size_t>(std::max(WaveRead(&wave, sox.data(), sox.size() * 2), 0)) / 2);
    WaveClose(&wave);
    AudioSettings a;
    a.OutputSampleRate = 48000;
    std::vector<int16_t> ours = Feed(path, PlanConversion(SourceAudio{false, 1, 24, 1, from}, 1, a));
    ASSERT_GT(sox.size(), 60000u) << from;
    EXPECT_NEAR(static_cast<double>(ours.size()), static_cast<double>(sox.size()), 2.0) << from;
    double tone = ToneLevel(ours, 1, 48000, 1000, 6000, 48000);
    EXPECT_NEAR(tone, ToneLevel(sox, 1, 48000, 1000, 6000, 48000), 0.05) << from;
    std::vector<double> elsewhere = {from - 1000.0, from + 1000.0};
    for (double f = 250; f < 24000; f += 250) {
      if (f != 1000) elsewhere.push_back(f);
    }
    for (double image : elsewhere) {
      if (image >= 24000) continue;
      EXPECT_LT(ToneLevel(ours, 1, 48000, image, 6000, 48000) - tone, -100.0) << from << " at " << image;
      EXPECT_LT(ToneLevel(sox, 1, 48000, image, 6000, 48000) - tone, -100.0) << from << " at " << image << " (sox)";
    }
  }
}

TEST_F(AudioConversion, TheBroadcastProfileWritesItsHeaderFlags) {
  WriteBytes(Path("p.wav"), SimpleWave(1, 2, 44100, 16, SampleBytes(To16(Programme(2, 44100, 1.0, 0.3)))));
  struct Case {
    const char* name;
    AudioSettings audio;
    bool crc, copyright, original, padding;
  } cases[] = {
      {"standard", {}, false, true, false, true},
      {"broadcast", [] {
         AudioSettings a;
         a.Profile = EncoderProfile::kBroadcast;
         a.OriginalBit = true;
         return a;
       }(), true, false, true, false},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Convert(Path("p.wav"), Path("p.mp2"), 1, 8, c.audio), ConversionResult::kDone) << c.name;
    Bytes mpeg = ReadBytes(Path("p.mp2"));
    ASSERT_GT(mpeg.size(), 4000u);
    // Walk the frames: every header's flags, and the padding bits seen.
    size_t at = 0;
    int frames = 0;
    bool anyPadded = false;
    while (at + 4 <= mpeg.size()) {
      ASSERT_EQ(mpeg[at], 0xFF) << c.name << " frame " << frames;
      EXPECT_EQ((mpeg[at + 1] & 0x01) == 0, c.crc) << c.name;  // protection bit 0: CRC follows
      EXPECT_EQ((mpeg[at + 3] & 0x08) != 0, c.copyright) << c.name;
      EXPECT_EQ((mpeg[at + 3] & 0x04) != 0, c.original) << c.name;
      bool padded = (mpeg[at + 2] & 0x02) != 0;
      anyPadded = anyPadded || padded;
      static const int kKbps[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
      at += static_cast<size_t>(kKbps[mpeg[at + 2] >> 4] * 144000 / 44100 + (padded ? 1 : 0));
      ++frames;
    }
    EXPECT_EQ(at, mpeg.size()) << c.name;
    EXPECT_EQ(anyPadded, c.padding) << c.name;
  }
}

}  // namespace
