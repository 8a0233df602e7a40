// Layer II output against a reference decoder run as a black box: streams made
// by twolame (and ffmpeg's mp2 encoder) at every sampling frequency, mode and
// allocation table, decoded by us and by ffmpeg's float decoder. Each stream is
// wrapped in a RIFF WAVE (tag 0x50) for the reference so that it hands out every
// frame's samples. Skipped when the tools are missing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "mpegdec/mpeg_decoder.h"
#include "mpegdec/test_streams.h"

namespace {

using namespace mpegdec_test;

struct StreamCase {
  const char* name;
  int frequency;
  int channels;       // of the stream
  const char* encoder;  // "twolame ARGS" or "ffmpeg ARGS"; IN and OUT are substituted
};

// Per-channel bitrates in the comments name the allocation table they select.
constexpr StreamCase kCases[] = {
    {"44k_stereo_192", 44100, 2, "twolame -m s -b 192"},           // 96: 3-B.2b
    {"44k_joint_128", 44100, 2, "twolame -m j -b 128"},            // 64: 3-B.2a
    {"44k_joint_64", 44100, 2, "twolame -m j -b 64"},              // 32: 3-B.2c
    {"44k_dual_256", 44100, 2, "twolame -m d -b 256"},             // 128: 3-B.2b
    {"44k_stereo_384_crc", 44100, 2, "twolame -m s -b 384 -p"},    // 192: 3-B.2b
    {"44k_mono_48", 44100, 1, "twolame -m m -a -b 48"},            // 3-B.2c
    {"44k_mono_80_crc", 44100, 1, "twolame -m m -a -b 80 -p"},     // 3-B.2a
    {"44k_mono_192", 44100, 1, "twolame -m m -a -b 192"},          // 3-B.2b
    {"48k_stereo_256", 48000, 2, "twolame -m s -b 256"},           // 128: 3-B.2a
    {"48k_joint_96", 48000, 2, "twolame -m j -b 96"},              // 48: 3-B.2c
    {"48k_mono_32", 48000, 1, "twolame -m m -a -b 32"},            // 3-B.2c
    {"48k_joint_384_crc", 48000, 2, "twolame -m j -b 384 -p"},     // 192: 3-B.2a
    {"32k_stereo_64", 32000, 2, "twolame -m s -b 64"},             // 32: 3-B.2d
    {"32k_mono_48", 32000, 1, "twolame -m m -a -b 48"},            // 3-B.2d
    {"32k_joint_160", 32000, 2, "twolame -m j -b 160"},            // 80: 3-B.2a
    {"32k_mono_112_crc", 32000, 1, "twolame -m m -a -b 112 -p"},   // 3-B.2b
    {"24k_joint_96_crc", 24000, 2, "twolame -m j -b 96 -p"},       // 13818-3
    {"24k_mono_160", 24000, 1, "twolame -m m -a -b 160"},
    {"22k_stereo_64", 22050, 2, "twolame -m s -b 64"},
    {"22k_dual_128", 22050, 2, "twolame -m d -b 128"},
    {"16k_mono_8", 16000, 1, "twolame -m m -a -b 8"},
    {"16k_joint_48", 16000, 2, "twolame -m j -b 48"},
    {"ffmpeg_44k_stereo_192", 44100, 2, "ffmpeg -c:a mp2 -b:a 192k"},
    {"ffmpeg_48k_mono_64", 48000, 1, "ffmpeg -ac 1 -c:a mp2 -b:a 64k"},
};

// A second and a half of a tone in one channel and pink noise in the other, so
// that the encoders use many allocation classes and joint stereo bounds.
std::string MakeInput(const std::string& dir, int frequency, std::vector<int>* made) {
  std::string path = dir + "/input_" + std::to_string(frequency) + ".wav";
  for (int f : *made) {
    if (f == frequency) return path;
  }
  made->push_back(frequency);
  std::string f = std::to_string(frequency);
  RunCommand("ffmpeg -y -f lavfi -i \"sine=f=440:d=1.5:sample_rate=" + f +
             "\" -f lavfi -i \"anoisesrc=d=1.5:c=pink:a=0.4:r=" + f +
             "\" -filter_complex \"[0][1]amerge=inputs=2,volume=1.5\" -ar " + f +
             " -ac 2 -c:a pcm_s16le " + path);
  return path;
}

bool Encode(const StreamCase& c, const std::string& in, const std::string& out) {
  std::string command = c.encoder;
  if (command.rfind("twolame", 0) == 0) {
    command += " --quiet " + in + " " + out;
  } else {
    command = "ffmpeg -y -i " + in + command.substr(6) + " -f mp2 " + out;
  }
  return RunCommand(command);
}

std::vector<float> ReferencePcm(const std::string& wave, const std::string& raw) {
  std::vector<float> samples;
  if (!RunCommand("ffmpeg -y -flags2 +skip_manual -c:a mp2float -i " + wave + " -f f32le " + raw)) {
    return samples;
  }
  std::vector<uint8_t> bytes = ReadFileBytes(raw);
  samples.resize(bytes.size() / 4);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 4);
  return samples;
}

TEST(Layer2Reference, MatchesReferenceDecoder) {
  if (!ToolsAvailable()) GTEST_SKIP() << "twolame or ffmpeg missing";
  MpegDecoderInit();
  std::string dir = ScratchDir();
  std::vector<int> made;
  for (const StreamCase& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string input = MakeInput(dir, c.frequency, &made);
    std::string stream = dir + "/" + c.name + ".mp2";
    ASSERT_TRUE(Encode(c, input, stream));
    std::vector<uint8_t> frames = ReadFileBytes(stream);
    ASSERT_FALSE(frames.empty());
    std::string wave = dir + "/" + c.name + ".wav";
    ASSERT_TRUE(WriteMpegWave(wave, frames, c.frequency, c.channels));
    std::vector<float> reference = ReferencePcm(wave, dir + "/" + c.name + ".f32");

    std::vector<int16_t> ours;
    int decoded = DecodeAll(frames, 9, &ours);
    ASSERT_GT(decoded, 0);
    ASSERT_EQ(ours.size(), static_cast<size_t>(decoded) * 1152 * c.channels);
    ASSERT_EQ(ours.size(), reference.size());

    double worst = 0.0, squares = 0.0;
    for (size_t i = 0; i < ours.size(); ++i) {
      double diff = std::fabs(ours[i] - reference[i] * 32767.0);
      if (diff > worst) worst = diff;
      squares += diff * diff;
    }
    double rms = std::sqrt(squares / static_cast<double>(ours.size()));
    EXPECT_LE(worst, 2.0) << c.name;
    EXPECT_LE(rms, 1.0) << c.name;
    std::printf("%-24s frames %4d  max %.3f  rms %.3f\n", c.name, decoded, worst, rms);
  }
}

// Hand-made frames with random content cover what the encoders leave out:
// every joint stereo bound, with tables of 8, 12, 27 and 30 subbands (a bound
// above sblimit reads nothing beyond it), and every allocation code.
struct RandomCase {
  const char* name;
  int frequency;
  RandomFrameSpec spec;
};

constexpr RandomCase kRandomCases[] = {
    {"44k_joint_192_bound4", 44100, {1, 0, 10, 1, 0, 1, 24}},   // 3-B.2b
    {"44k_joint_192_bound8", 44100, {1, 0, 10, 1, 1, 1, 24}},
    {"44k_joint_192_bound12", 44100, {1, 0, 10, 1, 2, 0, 24}},
    {"44k_joint_192_bound16", 44100, {1, 0, 10, 1, 3, 1, 24}},
    {"48k_joint_128_bound16", 48000, {1, 1, 8, 1, 3, 1, 24}},    // 3-B.2a
    {"44k_joint_64_bound12", 44100, {1, 0, 4, 1, 2, 1, 20}},     // 3-B.2c
    {"44k_joint_64_bound16", 44100, {1, 0, 4, 1, 3, 1, 20}},
    {"32k_joint_64_bound8", 32000, {1, 2, 4, 1, 1, 0, 20}},      // 3-B.2d
    {"32k_joint_64_bound16", 32000, {1, 2, 4, 1, 3, 1, 20}},
    {"24k_joint_64_bound8", 24000, {0, 1, 8, 1, 1, 1, 24}},      // 13818-3
    {"16k_joint_32_bound16", 16000, {0, 2, 4, 1, 3, 1, 20}},
    {"44k_stereo_384", 44100, {1, 0, 14, 0, 0, 1, 26}},
    {"22k_mono_160", 22050, {0, 0, 14, 3, 0, 0, 20}},
};

TEST(Layer2Reference, RandomFramesMatchReferenceDecoder) {
  if (!ToolsAvailable()) GTEST_SKIP() << "twolame or ffmpeg missing";
  MpegDecoderInit();
  std::string dir = ScratchDir();
  for (const RandomCase& c : kRandomCases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> frames;
    for (uint32_t seed = 1; seed <= 24; ++seed) {
      std::vector<uint8_t> frame = MakeRandomLayer2Frame(c.spec, seed);
      ASSERT_FALSE(frame.empty());
      frames.insert(frames.end(), frame.begin(), frame.end());
    }
    int channels = c.spec.mode == 3 ? 1 : 2;
    std::string wave = dir + "/random_" + c.name + ".wav";
    ASSERT_TRUE(WriteMpegWave(wave, frames, c.frequency, channels));
    std::vector<float> reference = ReferencePcm(wave, dir + "/random_" + c.name + ".f32");
    std::vector<int16_t> ours;
    ASSERT_EQ(DecodeAll(frames, 3, &ours), 24);
    ASSERT_EQ(ours.size(), reference.size());
    double worst = 0.0, squares = 0.0;
    for (size_t i = 0; i < ours.size(); ++i) {
      double diff = std::fabs(ours[i] - reference[i] * 32767.0);
      if (diff > worst) worst = diff;
      squares += diff * diff;
    }
    double rms = std::sqrt(squares / static_cast<double>(ours.size()));
    EXPECT_LE(worst, 2.0) << c.name;
    EXPECT_LE(rms, 1.0) << c.name;
    std::printf("%-24s max %.3f  rms %.3f\n", c.name, worst, rms);
  }
}

}  // namespace
