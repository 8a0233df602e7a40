// Layer III decoding against reference PCM: streams made by lame from a test
// signal (tones, pink noise and sharp clicks, so that short blocks occur) are
// decoded here and by ffmpeg's float decoder, and must agree within 2 LSB on
// every sample, 1 LSB RMS, with the same number of samples. The noise is
// seeded, so every run makes the same streams.
//
// At 24 kHz the long band 18 starts at line 332, as the standard and lame
// have it; ffmpeg's decoder starts it at 330, so its PCM differs from ours
// wherever those bands carry sound. There both decodes are held against the
// signal lame was given: ours must come at least as close to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "mpegdec/mpeg_decoder.h"
#include "mpegdec/test_streams.h"

namespace {

using mpegdec_test::ReadFileBytes;
using mpegdec_test::RunCommand;
using mpegdec_test::ScratchDir;
using mpegdec_test::WriteFileBytes;

bool Layer3ToolsAvailable() { return RunCommand("command -v lame") && RunCommand("command -v ffmpeg"); }

// A one-second test signal: left a tone with clicks, right pink noise (from
// the given seed) with a different tone, at the given rate and channel count.
std::string MakeSignal(int rate, int channels, int seed) {
  std::string path = ScratchDir() + "/l3_signal_" + std::to_string(rate) + "_" + std::to_string(channels) + "_" +
                     std::to_string(seed) + ".wav";
  std::string cmd =
      "ffmpeg -v error -y -f lavfi -i \"aevalsrc='0.4*sin(2*PI*440*t)+if(lt(mod(t,0.23),0.003),0.9*sin(2*PI*5000*t),0)"
      "|0.3*sin(2*PI*1250*t)+0.05*sin(2*PI*9000*t):s=" +
      std::to_string(rate) + ":d=1'\" -f lavfi -i \"anoisesrc=d=1:c=pink:a=0.25:r=" + std::to_string(rate) +
      ":seed=" + std::to_string(seed) + "\" -filter_complex \"[0][1]amix=inputs=2:normalize=0,aformat=sample_fmts=s16\" -ac " +
      std::to_string(channels) + " " + path;
  return RunCommand(cmd) ? path : std::string();
}

// Skips an ID3v2 tag; returns the offset of the first byte after it.
size_t SkipId3v2(const std::vector<uint8_t>& b) {
  if (b.size() < 10 || std::memcmp(b.data(), "ID3", 3) != 0) return 0;
  return 10 + ((size_t{b[6]} & 127) << 21 | (size_t{b[7]} & 127) << 14 | (size_t{b[8]} & 127) << 7 | (b[9] & 127));
}

// Decodes every frame of the file (after an ID3v2 tag) on player 9, source 0.
std::vector<int16_t> DecodeFile(const std::vector<uint8_t>& b, int* channels) {
  std::vector<int16_t> pcm;
  MpegDecoderInit();
  MpegDecoderResetPlayer(9);
  MpegDecoderResetSource(0, 9);
  static int16_t out[kMpegMaxPcmSamples];
  size_t p = SkipId3v2(b);
  while (p + 4 <= b.size()) {
    int length = MpegFrameLength(&b[p]);
    if (length == 0 || p + static_cast<size_t>(length) > b.size()) {
      ++p;
      continue;
    }
    *channels = (b[p + 3] >> 6) == 3 ? 1 : 2;
    int written = 0;
    EXPECT_EQ(MpegDecodeFrame(&b[p], static_cast<size_t>(length), out, 0, 9, 0, &written), 0);
    pcm.insert(pcm.end(), out, out + written);
    p += static_cast<size_t>(length);
  }
  return pcm;
}

// ffmpeg's float decoder on the frames wrapped in RIFF WAVE (format 0x55), which
// with skip_manual hands out every frame's samples.
std::vector<int16_t> ReferencePcm(const std::vector<uint8_t>& b, int rate, int channels) {
  std::vector<uint8_t> frames(b.begin() + static_cast<long>(SkipId3v2(b)), b.end());
  auto le = [](std::vector<uint8_t>* v, uint32_t x, int n) {
    for (int i = 0; i < n; ++i) v->push_back(static_cast<uint8_t>(x >> (8 * i)));
  };
  std::vector<uint8_t> w = {'R', 'I', 'F', 'F'};
  le(&w, static_cast<uint32_t>(4 + 8 + 18 + 8 + frames.size()), 4);
  for (char c : std::string("WAVEfmt ")) w.push_back(static_cast<uint8_t>(c));
  le(&w, 18, 4);
  le(&w, 0x55, 2);
  le(&w, static_cast<uint32_t>(channels), 2);
  le(&w, static_cast<uint32_t>(rate), 4);
  le(&w, 16000, 4);
  le(&w, 1, 2);
  le(&w, 0, 2);
  le(&w, 0, 2);
  for (char c : std::string("data")) w.push_back(static_cast<uint8_t>(c));
  le(&w, static_cast<uint32_t>(frames.size()), 4);
  w.insert(w.end(), frames.begin(), frames.end());
  std::string in = ScratchDir() + "/l3_ref_in.wav";
  std::string out = ScratchDir() + "/l3_ref_out.raw";
  std::vector<int16_t> pcm;
  if (!WriteFileBytes(in, w) ||
      !RunCommand("ffmpeg -v error -y -flags2 +skip_manual -c:a mp3float -i " + in + " -f s16le " + out)) {
    return pcm;
  }
  std::vector<uint8_t> raw = ReadFileBytes(out);
  pcm.resize(raw.size() / 2);
  std::memcpy(pcm.data(), raw.data(), pcm.size() * 2);
  return pcm;
}

// The 16-bit samples of a WAVE file's data chunk.
std::vector<int16_t> WaveSamples(const std::string& path) {
  std::vector<uint8_t> b = ReadFileBytes(path);
  std::vector<int16_t> pcm;
  for (size_t p = 12; p + 8 <= b.size();) {
    size_t size = size_t{b[p + 4]} | size_t{b[p + 5]} << 8 | size_t{b[p + 6]} << 16 | size_t{b[p + 7]} << 24;
    if (std::memcmp(&b[p], "data", 4) == 0) {
      size = std::min(size, b.size() - p - 8);
      pcm.resize(size / 2);
      std::memcpy(pcm.data(), &b[p + 8], pcm.size() * 2);
      break;
    }
    p += 8 + size + (size & 1);
  }
  return pcm;
}

// Signal-to-noise ratio in dB of a decode against the encoder's input, at the
// best delay near lame's 576 + 529 samples.
double SnrAgainstSource(const std::vector<int16_t>& source, const std::vector<int16_t>& decoded, int channels) {
  double best = -1e9;
  for (int delay = 1095; delay <= 1115; ++delay) {
    double signal = 0;
    double noise = 0;
    for (size_t i = 0; i + static_cast<size_t>(delay * channels) < decoded.size() && i < source.size(); ++i) {
      double x = source[i];
      double e = x - decoded[i + static_cast<size_t>(delay * channels)];
      signal += x * x;
      noise += e * e;
    }
    if (noise > 0) best = std::max(best, 10 * std::log10(signal / noise));
  }
  return best;
}

struct StreamCase {
  const char* name;
  int inputRate;      // of the test signal
  int inputChannels;
  int outputRate;     // of the stream (lame resamples)
  const char* lameArgs;
  int noiseSeed = 1;
};

const StreamCase kCases[] = {
    {"mpeg1_44k_joint_128", 44100, 2, 44100, "-m j -b 128"},
    {"mpeg1_44k_forced_ms_160", 44100, 2, 44100, "-m f -b 160"},
    {"mpeg1_44k_vbr", 44100, 2, 44100, "-V 2"},
    {"mpeg1_44k_nores_96", 44100, 2, 44100, "-m j -b 96 --nores"},
    {"mpeg1_48k_stereo_320", 48000, 2, 48000, "-m s -b 320"},
    {"mpeg1_32k_mono_64", 32000, 1, 32000, "-m m -b 64"},
    {"mpeg1_32k_joint_32", 32000, 2, 32000, "-m j -b 32"},
    {"mpeg2_22k_joint_64", 22050, 2, 22050, "-m j -b 64 --resample 22.05"},
    {"mpeg2_24k_stereo_160", 24000, 2, 24000, "-m s -b 160 --resample 24"},
    // Streams with granules whose regions 1 and 2 meet at line 332.
    {"mpeg2_24k_stereo_160_seed13", 24000, 2, 24000, "-m s -b 160 --resample 24", 13},
    {"mpeg2_24k_stereo_160_seed31", 24000, 2, 24000, "-m s -b 160 --resample 24", 31},
    {"mpeg2_16k_mono_8", 16000, 1, 16000, "-m m -b 8 --resample 16"},
    {"mpeg2_16k_forced_ms_vbr", 16000, 2, 16000, "-m f -V 5 --resample 16"},
    {"tags_id3v2_1500_and_id3v1", 44100, 2, 44100,
     "-m j -b 128 --add-id3v2 --pad-id3v2-size 1500 --tt Title --ta Artist"},
};

TEST(Layer3Reference, LameStreamsMatchFfmpeg) {
  if (!Layer3ToolsAvailable()) GTEST_SKIP() << "lame or ffmpeg not installed";
  for (const StreamCase& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string signal = MakeSignal(c.inputRate, c.inputChannels, c.noiseSeed);
    ASSERT_FALSE(signal.empty());
    std::string mp3 = ScratchDir() + "/l3_" + c.name + ".mp3";
    ASSERT_TRUE(RunCommand(std::string("lame -S -t ") + c.lameArgs + " " + signal + " " + mp3));
    std::vector<uint8_t> bytes = ReadFileBytes(mp3);
    ASSERT_GT(bytes.size(), 1000u);

    int channels = 0;
    std::vector<int16_t> ours = DecodeFile(bytes, &channels);
    std::vector<int16_t> ref = ReferencePcm(bytes, c.outputRate, channels);
    ASSERT_FALSE(ref.empty());
    ASSERT_EQ(ours.size(), ref.size());
    if (c.outputRate == 24000) {
      std::vector<int16_t> source = WaveSamples(signal);
      ASSERT_FALSE(source.empty());
      double oursSnr = SnrAgainstSource(source, ours, channels);
      double refSnr = SnrAgainstSource(source, ref, channels);
      EXPECT_GE(oursSnr, refSnr - 0.01);
      std::printf("  %-28s SNR against the input %.2f dB, ffmpeg's %.2f dB\n", c.name, oursSnr, refSnr);
      continue;
    }
    int maxDiff = 0;
    double sum = 0;
    for (size_t i = 0; i < ref.size(); ++i) {
      int d = std::abs(ours[i] - ref[i]);
      maxDiff = std::max(maxDiff, d);
      sum += double(d) * d;
    }
    double rms = std::sqrt(sum / static_cast<double>(ref.size()));
    EXPECT_LE(maxDiff, 2);
    EXPECT_LE(rms, 1.0);
    std::printf("  %-28s %zu samples, max %d, rms %.3f\n", c.name, ref.size(), maxDiff, rms);
  }
}

}  // namespace
