// The decoder against reference PCM of ffmpeg's float decoders.
//
// Fixtures: a few frames cut from each conformance stream (intensity stereo of
// both IDs, mixed blocks in mono and stereo, mixed blocks of every block type,
// mode switching), each beside the reference PCM of that cut
// (testdata/conformance/NAME.pcm, 16-bit little endian, interleaved; made by
// tools/cut_mpeg_fixture.py). A cut starts inside the stream, so its first
// frames point back to main data that is not there: the decoder banks them and
// hands out nothing, the reference puts out silence for them. The comparison
// drops that silence and then asks for the pass rule: the same number of
// samples, every one within 2 LSB, RMS difference at most 1.5 LSB.
//
// Whole sets: with ORVO_CONFORMANCE_DIR naming a folder of streams (every
// .mp3 and .mp2 in it and in its streams/ and iso/ folders), each stream is
// decoded here and by ffmpeg, and must pass the same rule. Skipped without the
// variable or without ffmpeg (tools/conformance_check.sh runs it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "mpegdec/mpeg_decoder.h"
#include "mpegdec/test_streams.h"

namespace {

using mpegdec_test::ReadFileBytes;
using mpegdec_test::RunCommand;
using mpegdec_test::ScratchDir;

struct Decoded {
  std::vector<int16_t> pcm;
  int channels = 0;         // of the first frame; later frames are fitted to it
  int bankedFrames = 0;     // leading frames that handed out nothing
  int samplesPerFrame = 0;  // per channel, of the first frame
};

// Skips an ID3v2 tag; returns the offset of the first byte after it.
size_t SkipId3v2(const std::vector<uint8_t>& b) {
  if (b.size() < 10 || std::memcmp(b.data(), "ID3", 3) != 0) return 0;
  return 10 + ((size_t{b[6]} & 127) << 21 | (size_t{b[7]} & 127) << 14 | (size_t{b[8]} & 127) << 7 | (b[9] & 127));
}

// Decodes every frame on player 9, source 0, each at its own length. A last
// frame cut short is decoded padded with zero bytes, as the reference does.
// Frames of another channel count are fitted as the converter fits them: a
// stereo frame averaged into mono, a mono frame doubled.
Decoded DecodeStream(const std::vector<uint8_t>& bytes) {
  Decoded d;
  MpegDecoderInit();
  MpegDecoderResetPlayer(9);
  MpegDecoderResetSource(0, 9);
  static int16_t out[kMpegMaxPcmSamples];
  bool anyPcm = false;
  size_t p = SkipId3v2(bytes);
  while (p + 4 <= bytes.size()) {
    int length = MpegFrameLength(&bytes[p]);
    if (length == 0) {
      ++p;
      continue;
    }
    std::vector<uint8_t> frame(bytes.begin() + static_cast<long>(p),
                               bytes.begin() + static_cast<long>(std::min(bytes.size(), p + length)));
    frame.resize(static_cast<size_t>(length), 0);
    int frameChannels = (frame[3] >> 6) == 3 ? 1 : 2;
    if (d.channels == 0) {
      d.channels = frameChannels;
      bool layer3 = ((frame[1] >> 1) & 3) == 1;
      d.samplesPerFrame = layer3 && !((frame[1] >> 3) & 1) ? 576 : 1152;
    }
    int written = 0;
    EXPECT_EQ(MpegDecodeFrame(frame.data(), frame.size(), out, 0, 9, 0, &written), 0);
    if (written == 0 && !anyPcm) ++d.bankedFrames;
    anyPcm = anyPcm || written > 0;
    if (frameChannels == d.channels) {
      d.pcm.insert(d.pcm.end(), out, out + written);
    } else if (frameChannels == 2) {
      for (int i = 0; i < written / 2; ++i) d.pcm.push_back(static_cast<int16_t>((out[2 * i] + out[2 * i + 1]) / 2));
    } else {
      for (int i = 0; i < written; ++i) d.pcm.insert(d.pcm.end(), 2, out[i]);
    }
    p += static_cast<size_t>(length);
  }
  return d;
}

// Checks the pass rule; the reference's silence for banked frames is dropped
// first (and must be silence).
void ExpectPasses(const Decoded& ours, const std::vector<int16_t>& ref) {
  size_t lead = static_cast<size_t>(ours.bankedFrames) * static_cast<size_t>(ours.samplesPerFrame) *
                static_cast<size_t>(ours.channels);
  ASSERT_LE(lead, ref.size());
  for (size_t i = 0; i < lead; ++i) ASSERT_EQ(ref[i], 0) << "reference sound where the decoder banked, at " << i;
  ASSERT_EQ(ours.pcm.size(), ref.size() - lead);
  ASSERT_FALSE(ours.pcm.empty());
  int maxDiff = 0;
  size_t worst = 0;
  double sum = 0;
  for (size_t i = 0; i < ours.pcm.size(); ++i) {
    int d = std::abs(ours.pcm[i] - ref[lead + i]);
    if (d > maxDiff) {
      maxDiff = d;
      worst = i;
    }
    sum += double(d) * d;
  }
  double rms = std::sqrt(sum / static_cast<double>(ours.pcm.size()));
  EXPECT_LE(maxDiff, 2) << "at sample frame " << worst / static_cast<size_t>(ours.channels) << ", channel "
                        << worst % static_cast<size_t>(ours.channels);
  EXPECT_LE(rms, 1.5);
}

std::vector<int16_t> ReadPcm(const std::string& path) {
  std::vector<uint8_t> raw = ReadFileBytes(path);
  std::vector<int16_t> pcm(raw.size() / 2);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(raw[2 * i] | raw[2 * i + 1] << 8);
  return pcm;
}

TEST(Layer3Conformance, FixturesMatchTheReference) {
  // What each cut holds.
  const char* const kFixtures[] = {
      "is_44k_music",           // ID 1 intensity, long and short blocks: the bound per window
      "isms_32k_music",         // ID 1 intensity with mid/side
      "lsf_is_24k_music",       // ID 0 intensity: illegal positions from 16 on
      "lsf_isms_16k_music",     // ID 0 intensity with mid/side, short blocks
      "lsf_mixed_22k_speech",   // ID 0 mixed blocks; mid/side over a short and a mixed channel
      "mixed_44k_speech_mono",  // a mixed block followed by short blocks, mono
      "mixed_48k_music",        // mixed and short channels under mid/side
      "si_block",               // the mixed flag with block types 1, 2 and 3
      "he_mode",                // intensity with mixed blocks in both channels
  };
  for (const char* name : kFixtures) {
    SCOPED_TRACE(name);
    std::string base = std::string("testdata/conformance/") + name;
    std::vector<uint8_t> bytes = ReadFileBytes(base + ".mp3");
    std::vector<int16_t> ref = ReadPcm(base + ".pcm");
    ASSERT_FALSE(bytes.empty());
    ASSERT_FALSE(ref.empty());
    ExpectPasses(DecodeStream(bytes), ref);
  }
}

// ffmpeg's float decoder on the frames of a stream wrapped in RIFF WAVE, which
// it neither refuses when short nor trims (skip_manual keeps every frame).
// first: offset of the first frame's header.
std::vector<int16_t> ReferenceOf(const std::vector<uint8_t>& bytes, size_t first, int channels, bool layer3) {
  std::vector<uint8_t> frames(bytes.begin() + static_cast<long>(SkipId3v2(bytes)), bytes.end());
  std::string in = ScratchDir() + "/conformance_in.wav";
  std::string out = ScratchDir() + "/conformance_ref.raw";
  static const int kFrequency[2][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}};
  int frequency = kFrequency[(bytes[first + 1] >> 3) & 1][(bytes[first + 2] >> 2) & 3];
  if (!mpegdec_test::WriteMpegWave(in, frames, frequency, channels) ||
      !RunCommand(std::string("ffmpeg -nostdin -v error -y -flags2 +skip_manual -c:a ") +
                  (layer3 ? "mp3float" : "mp2float") + " -i " + in + " -f s16le -acodec pcm_s16le " + out)) {
    return {};
  }
  return ReadPcm(out);
}

TEST(Layer3Conformance, WholeSetsFromTheEnvironment) {
  const char* root = std::getenv("ORVO_CONFORMANCE_DIR");
  if (root == nullptr || *root == 0) GTEST_SKIP() << "ORVO_CONFORMANCE_DIR not set";
  if (!RunCommand("command -v ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
  // sin1k0db does not start with a frame: the converter's probe refuses it.
  const char* const kSkipped[] = {"sin1k0db"};
  std::vector<std::filesystem::path> streams;
  for (const char* sub : {"", "streams", "iso"}) {
    std::filesystem::path dir = std::filesystem::path(root) / sub;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
      std::string ext = entry.path().extension().string();
      if (entry.is_regular_file() && (ext == ".mp3" || ext == ".mp2")) streams.push_back(entry.path());
    }
  }
  ASSERT_FALSE(streams.empty()) << "no .mp3 or .mp2 in " << root;
  std::sort(streams.begin(), streams.end());
  for (const auto& path : streams) {
    std::string stem = path.stem().string();
    if (std::find_if(std::begin(kSkipped), std::end(kSkipped), [&](const char* s) { return stem == s; }) !=
        std::end(kSkipped)) {
      continue;
    }
    SCOPED_TRACE(path.string());
    std::vector<uint8_t> bytes = ReadFileBytes(path.string());
    Decoded ours = DecodeStream(bytes);
    ASSERT_GT(ours.channels, 0);
    size_t first = SkipId3v2(bytes);
    while (first + 4 <= bytes.size() && MpegFrameLength(&bytes[first]) == 0) ++first;
    ASSERT_LE(first + 4, bytes.size());
    bool layer3 = ((bytes[first + 1] >> 1) & 3) == 1;
    std::vector<int16_t> ref = ReferenceOf(bytes, first, ours.channels, layer3);
    ExpectPasses(ours, ref);
    std::printf("  %-28s %zu samples\n", path.filename().string().c_str(), ours.pcm.size());
  }
}

}  // namespace
