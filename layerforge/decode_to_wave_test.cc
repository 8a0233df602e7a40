// The decode-to-WAVE driver over real files: frame reading with and without
// padding, mono and stereo, an ID3v2 tag or a RIFF header in front, garbage
// between frames, tails, the end mark, and the failure lines.
#include "layerforge/decode_to_wave.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "common/log_list.h"
#include "layerforge/decode_test_support.h"
#include "layerforge/settings.h"
#include "layerforge/watcher.h"
#include "mpegdec/mpeg_decoder.h"
#include "mpegdec/test_streams.h"
#include "platform/file.h"

namespace {

using namespace mpegdec_test;

using decode_test::Join;
decode_test::CaptureSink& gSink = decode_test::Sink();

int CountProgress(void* user, const char*) {
  ++*static_cast<int*>(user);
  return 0;
}
int StopAtOnce(void*, const char* text) { return std::strncmp(text, "Decoding MPEG %", 14) == 0 ? 0 : 1; }

// frames Layer II frames at 44.1 kHz, 128 kbit/s, every other one padded
// (417 and 418 bytes), stereo or single channel.
std::vector<std::vector<uint8_t>> MakeFrames(int count, bool mono) {
  std::vector<std::vector<uint8_t>> frames;
  for (int i = 0; i < count; ++i) {
    RandomFrameSpec spec = {1, 0, 8, mono ? 3 : 0, 0, 1, 22};
    std::vector<uint8_t> f = MakeRandomLayer2Frame(spec, static_cast<uint32_t>(i + 1));
    if (i % 2 == 1) {
      f[2] |= 0x02;
      f.push_back(0);
    }
    frames.push_back(f);
  }
  return frames;
}

// The PCM our decoder gives for the frames, decoded from memory.
std::vector<int16_t> Expected(const std::vector<std::vector<uint8_t>>& frames) {
  std::vector<int16_t> pcm;
  DecodeAll(Join(frames), 9, &pcm);
  return pcm;
}

std::vector<int16_t> WaveSamples(const std::string& path, int* channels) {
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  std::vector<int16_t> pcm;
  if (bytes.size() < 44) return pcm;
  *channels = bytes[22];
  pcm.resize((bytes.size() - 44) / 2);
  if (!pcm.empty()) std::memcpy(pcm.data(), bytes.data() + 44, pcm.size() * 2);
  return pcm;
}

class DecodeToWaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    decode_test::SetUpOnce();
    dir = ScratchDir();
  }
  int Decode(const std::vector<uint8_t>& input, int channels, std::vector<int16_t>* pcm,
             int* waveChannels) {
    std::string in = dir + "/decode_in.mp2";
    std::string out = dir + "/decode_out.wav";
    WriteFileBytes(in, input);
    int calls = 0;
    int r = DecodeMpegToWave(in.c_str(), out.c_str(), channels, 44100, CountProgress, &calls);
    *pcm = WaveSamples(out, waveChannels);
    return r;
  }
  std::string dir;
};

TEST_F(DecodeToWaveTest, RawStreamsDecodeWholeFrames) {
  for (bool mono : {false, true}) {
    auto frames = MakeFrames(6, mono);
    ASSERT_EQ(frames[0].size(), 417u);
    ASSERT_EQ(frames[1].size(), 418u);
    std::vector<int16_t> pcm;
    int channels = 0;
    ASSERT_EQ(Decode(Join(frames), mono ? 1 : 2, &pcm, &channels), 0) << mono;
    EXPECT_EQ(channels, mono ? 1 : 2);
    EXPECT_EQ(pcm.size(), 6u * 1152 * (mono ? 1 : 2)) << mono;
    EXPECT_EQ(pcm, Expected(frames)) << mono;
    EXPECT_NE(gSink.Last().find("MPEG decoded ok"), std::string::npos);
  }
}

TEST_F(DecodeToWaveTest, WhatSurroundsTheFrames) {
  auto frames = MakeFrames(5, false);
  const std::vector<uint8_t> stream = Join(frames);
  std::vector<uint8_t> id3 = {'I', 'D', '3', 3, 0, 0, 0, 0, 11, 82};  // 1500 bytes of tag
  id3.resize(1500, 0);
  std::vector<uint8_t> riff;
  WriteMpegWave(dir + "/riff.wav", stream, 44100, 2);
  riff = ReadFileBytes(dir + "/riff.wav");
  std::vector<uint8_t> tail(128, 0);
  std::memcpy(tail.data(), "TAG", 3);

  struct Case {
    const char* name;
    std::vector<uint8_t> input;
    size_t frames;
  };
  std::vector<Case> cases = {
      {"ID3v2 tag in front", id3, 5},
      {"RIFF WAVE around the frames", riff, 5},
      {"ID3v1 tag behind", stream, 5},
      {"5 bytes of garbage between frames", {}, 5},
      {"end mark after two frames", {}, 2},
  };
  cases[0].input.insert(cases[0].input.end(), stream.begin(), stream.end());
  cases[2].input.insert(cases[2].input.end(), tail.begin(), tail.end());
  for (size_t i = 0; i < frames.size(); ++i) {
    cases[3].input.insert(cases[3].input.end(), frames[i].begin(), frames[i].end());
    if (i == 1) cases[3].input.insert(cases[3].input.end(), {1, 2, 3, 4, 5});
    cases[4].input.insert(cases[4].input.end(), frames[i].begin(), frames[i].end());
    if (i == 1) cases[4].input.insert(cases[4].input.end(), std::begin(kMpegEndMark), std::end(kMpegEndMark));
  }
  cases[4].input.resize(cases[4].input.size() + 500, 0);

  for (const Case& c : cases) {
    std::vector<int16_t> pcm;
    int channels = 0;
    ASSERT_EQ(Decode(c.input, 2, &pcm, &channels), 0) << c.name << ": " << gSink.Last();
    std::vector<std::vector<uint8_t>> used(frames.begin(), frames.begin() + static_cast<long>(c.frames));
    EXPECT_EQ(pcm, Expected(used)) << c.name;
  }
}

TEST_F(DecodeToWaveTest, FailuresKeepTheInput) {
  auto frames = MakeFrames(4, false);
  std::vector<uint8_t> gap;
  for (size_t i = 0; i < frames.size(); ++i) {
    gap.insert(gap.end(), frames[i].begin(), frames[i].end());
    if (i == 1) gap.insert(gap.end(), 500, 0x11);
  }
  // A file shorter than its first frame.
  std::vector<uint8_t> tooShort(frames[0].begin(), frames[0].begin() + 200);
  struct Case {
    const char* name;
    std::vector<uint8_t> input;
    const char* line;
  };
  const Case cases[] = {
      {"500 bytes of garbage, more than a frame", gap, "ERROR"},
      {"no whole frame", tooShort, "ERROR"},
  };
  for (const Case& c : cases) {
    std::vector<int16_t> pcm;
    int channels = 0;
    EXPECT_EQ(Decode(c.input, 2, &pcm, &channels), -1) << c.name;
    EXPECT_NE(gSink.Last().find(c.line), std::string::npos) << c.name << ": " << gSink.Last();
  }

  std::string in = dir + "/abort_in.mp2";
  WriteFileBytes(in, Join(frames));
  EXPECT_EQ(DecodeMpegToWave(in.c_str(), (dir + "/abort.wav").c_str(), 2, 44100, StopAtOnce, nullptr), 0);
  auto stop = [](void*, const char* text) { return std::strstr(text, "%") != nullptr ? 1 : 0; };
  EXPECT_EQ(DecodeMpegToWave(in.c_str(), (dir + "/abort.wav").c_str(), 2, 44100, stop, nullptr), -1);
  EXPECT_NE(gSink.Last().find("USER ABORTED"), std::string::npos) << gSink.Last();
  EXPECT_EQ(DecodeMpegToWave((dir + "/missing.mp2").c_str(), (dir + "/x.wav").c_str(), 2, 44100,
                             CountProgress, nullptr),
            -1);
}

// Frames of another stream: Layer II at other sampling frequencies or
// versions, and silent Layer III frames (side information all zero).
std::vector<std::vector<uint8_t>> OtherFrames(const RandomFrameSpec& spec, int count) {
  std::vector<std::vector<uint8_t>> frames;
  for (int i = 0; i < count; ++i) frames.push_back(MakeRandomLayer2Frame(spec, static_cast<uint32_t>(50 + i)));
  return frames;
}
std::vector<std::vector<uint8_t>> SilentLayer3Frames(int count) {
  std::vector<uint8_t> frame(417, 0);  // MPEG-1, 128 kbit/s, 44.1 kHz, stereo
  const uint8_t header[4] = {0xFF, 0xFB, 0x90, 0x00};
  std::memcpy(frame.data(), header, 4);
  return std::vector<std::vector<uint8_t>>(static_cast<size_t>(count), frame);
}

TEST_F(DecodeToWaveTest, JoinedStreamsFailAndKeepTheInput) {
  const std::vector<uint8_t> first = Join(MakeFrames(4, false));
  struct Case {
    const char* name;
    std::vector<std::vector<uint8_t>> second;
  } cases[] = {
      {"44.1 kHz, then 48 kHz", OtherFrames({1, 1, 8, 0, 0, 1, 22}, 4)},
      {"Layer II, then Layer III", SilentLayer3Frames(4)},
      {"MPEG-1, then MPEG-2", OtherFrames({0, 1, 8, 0, 0, 1, 22}, 4)},
      {"MPEG-1, then one MPEG-2 frame to the end", OtherFrames({0, 1, 8, 0, 0, 1, 22}, 1)},
  };
  ConverterSettings settings;
  GetSettings(&settings);
  settings.DeleteAfterConversion = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> input = first;
    std::vector<uint8_t> rest = Join(c.second);
    input.insert(input.end(), rest.begin(), rest.end());
    std::filesystem::remove(dir + "/decode_out.wav");
    std::vector<int16_t> pcm;
    int channels = 0;
    EXPECT_EQ(Decode(input, 2, &pcm, &channels), -1);
    EXPECT_NE(gSink.Last().find("another MPEG stream"), std::string::npos) << gSink.Last();
    EXPECT_FALSE(std::filesystem::exists(dir + "/decode_out.wav"));

    // The converter fails before encoding: its answer is neither 0 nor
    // incomplete, so the watcher keeps (and never deletes) the input.
    std::string in = dir + "/joined.mp2";
    std::string out = dir + "/joined_out.mp2";
    WriteFileBytes(in, input);
    ConversionResult result =
        ConvertFile(in.c_str(), out.c_str(), settings, (dir + "/joined.tmp").c_str());
    EXPECT_EQ(result, ConversionResult::kFailed);
    EXPECT_EQ(ReadFileBytes(in), input);
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

TEST_F(DecodeToWaveTest, FalseSyncsInFrontOfTheStream) {
  auto frames = MakeFrames(5, false);
  const std::vector<uint8_t> stream = Join(frames);
  // A 600-byte ID3v2 tag whose "picture" holds the sync of an MPEG-2 16 kHz
  // mono Layer II frame, and 300 bytes of slack that its size does not count,
  // holding another.
  const uint8_t falseSync[4] = {0xFF, 0xF4, 0x88, 0xC0};
  std::vector<uint8_t> picture = {'I', 'D', '3', 3, 0, 0, 0, 0, 4, 78};  // 590 + 10 bytes
  picture.resize(600, 0x20);
  std::memcpy(&picture[40], falseSync, 4);
  std::vector<uint8_t> slack(300, 0);
  std::memcpy(&slack[20], falseSync, 4);
  std::vector<uint8_t> text = {'I', 'D', '3', 4, 0, 0, 0, 0, 1, 22};  // 150 + 10 bytes
  text.resize(160, 'T');

  std::vector<uint8_t> withSlack = picture;
  withSlack.insert(withSlack.end(), slack.begin(), slack.end());
  withSlack.insert(withSlack.end(), stream.begin(), stream.end());
  std::vector<uint8_t> twoTags = text;
  twoTags.insert(twoTags.end(), picture.begin(), picture.end());
  twoTags.insert(twoTags.end(), stream.begin(), stream.end());
  for (const auto& input : {withSlack, twoTags}) {
    std::vector<int16_t> pcm;
    int channels = 0;
    ASSERT_EQ(Decode(input, 2, &pcm, &channels), 0) << gSink.Last();
    EXPECT_EQ(pcm, Expected(frames));
  }
  // Slack with its false sync and nothing else is no MPEG stream at all.
  std::vector<uint8_t> onlySlack = picture;
  onlySlack.insert(onlySlack.end(), slack.begin(), slack.end());
  std::vector<int16_t> pcm;
  int channels = 0;
  EXPECT_EQ(Decode(onlySlack, 2, &pcm, &channels), -1);
  EXPECT_NE(gSink.Last().find("Unknown file format"), std::string::npos) << gSink.Last();
}

TEST_F(DecodeToWaveTest, RiffDataCutShortIsIncomplete) {
  auto frames = MakeFrames(5, false);
  ASSERT_TRUE(WriteMpegWave(dir + "/cut.wav", Join(frames), 44100, 2));
  std::vector<uint8_t> riff = ReadFileBytes(dir + "/cut.wav");
  // Two frames and a half missing from the end of the data chunk.
  std::vector<uint8_t> cut(riff.begin(), riff.end() - 417 - 418 - 200);
  std::vector<int16_t> pcm;
  int channels = 0;
  EXPECT_EQ(Decode(cut, 2, &pcm, &channels), kDecodedIncomplete);
  EXPECT_NE(gSink.Last().find("INCOMPLETE"), std::string::npos) << gSink.Last();
  EXPECT_EQ(pcm.size(), 3u * 2304);  // the last frame cut short, decoded as far as it goes

  ConverterSettings settings;
  GetSettings(&settings);
  settings.DeleteAfterConversion = 1;
  std::string in = dir + "/cut_in.wav";
  WriteFileBytes(in, cut);
  // An incomplete decode fails the conversion: no output, the input kept.
  EXPECT_EQ(ConvertFile(in.c_str(), (dir + "/cut_out.mp2").c_str(), settings, (dir + "/cut.tmp").c_str()),
            ConversionResult::kFailed);
  EXPECT_EQ(ReadFileBytes(in), cut);
}

TEST_F(DecodeToWaveTest, TheWaveAppearsWholeOrNotAtAll) {
  namespace fs = std::filesystem;
  auto frames = MakeFrames(4, false);
  std::string in = dir + "/safe_in.mp2";
  WriteFileBytes(in, Join(frames));
  std::string out = dir + "/safe_out.wav";
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  int calls = 0;

  // The output naming the input, by its path, another spelling or a hard link.
  std::string link = dir + "/safe_link.mp2";
  fs::remove(link);
  fs::create_hard_link(in, link);
  for (const std::string& same : {in, dir + "/./safe_in.mp2", link}) {
    EXPECT_EQ(DecodeMpegToWave(in.c_str(), same.c_str(), 2, 44100, CountProgress, &calls), -1) << same;
    EXPECT_NE(gSink.Last().find("is the input file itself"), std::string::npos) << gSink.Last();
    EXPECT_EQ(ReadFileBytes(in), Join(frames));
  }

  // A decode that fails, or is stopped, leaves an existing output as it was
  // and no partial file behind.
  std::vector<uint8_t> gap = Join(MakeFrames(2, false));
  gap.insert(gap.end(), 600, 0x11);
  gap.insert(gap.end(), frames[2].begin(), frames[2].end());
  std::string bad = dir + "/safe_gap.mp2";
  WriteFileBytes(bad, gap);
  WriteFileBytes(out, old);
  EXPECT_EQ(DecodeMpegToWave(bad.c_str(), out.c_str(), 2, 44100, CountProgress, &calls), -1);
  EXPECT_EQ(ReadFileBytes(out), old);
  auto stop = [](void*, const char* text) { return std::strstr(text, "%") != nullptr ? 1 : 0; };
  EXPECT_EQ(DecodeMpegToWave(in.c_str(), out.c_str(), 2, 44100, stop, nullptr), -1);
  EXPECT_EQ(ReadFileBytes(out), old);
  for (const auto& entry : fs::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().filename().string().rfind(".lfpart-", 0), std::string::npos) << entry.path();
  }

  // A whole decode replaces it.
  EXPECT_EQ(DecodeMpegToWave(in.c_str(), out.c_str(), 2, 44100, CountProgress, &calls), 0);
  int channels = 0;
  EXPECT_EQ(WaveSamples(out, &channels), Expected(frames));
}

// What ends the frames, as the reader over memory names it and as the reader
// over a file does with its two failure numbers.
TEST_F(DecodeToWaveTest, FrameReaderNamesWhatEndedTheFrames) {
  auto frames = MakeFrames(2, false);
  const std::vector<uint8_t> tag = [] {
    std::vector<uint8_t> t(128, ' ');
    std::memcpy(t.data(), "TAG", 3);
    return t;
  }();
  struct Case {
    const char* name;
    std::vector<uint8_t> after;  // behind the two frames
    int fromMemory;
    int fromFile;
  } cases[] = {
      {"a tag", tag, 0, 0},
      {"1000 bytes without a frame, then frames of the stream",
       [&] {
         std::vector<uint8_t> gap(1000, 0);
         std::vector<uint8_t> more = Join(frames);
         gap.insert(gap.end(), more.begin(), more.end());
         return gap;
       }(),
       kMpegSyncLost, kMpegSyncLost},
      {"frames at 48 kHz", Join(OtherFrames({1, 1, 8, 0, 0, 1, 22}, 4)), kMpegStreamChanged,
       kMpegSyncLost},
  };
  uint32_t reference = (uint32_t{frames[0][0]} << 24) | (frames[0][1] << 16) |
                       (frames[0][2] << 8) | frames[0][3];
  uint8_t buffer[kMpegFrameBufferSize];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> data = Join(frames);
    data.insert(data.end(), c.after.begin(), c.after.end());
    MemoryByteSource source(data.data(), data.size());
    ASSERT_EQ(ReadMpegFrameFrom(&source, buffer, 417, reference), 417);
    ASSERT_EQ(ReadMpegFrameFrom(&source, buffer, 417, reference), 418);
    EXPECT_EQ(ReadMpegFrameFrom(&source, buffer, 417, reference), c.fromMemory);

    std::string path = dir + "/frames.mp2";
    WriteFileBytes(path, data);
    File file;
    ASSERT_EQ(file.Open(path.c_str(), FileMode::kRead, false, FileShare::kRead), 0);
    ASSERT_EQ(ReadMpegFrame(&file, buffer, 417, reference), 417);
    ASSERT_EQ(ReadMpegFrame(&file, buffer, 417, reference), 418);
    EXPECT_EQ(ReadMpegFrame(&file, buffer, 417, reference), c.fromFile);
  }
}

TEST(ReadMpegFrame, ResynchronisesOnMpeg2Frames) {
  // MPEG-2, 24 kHz, 64 kbit/s, single channel: 384-byte frames.
  std::vector<uint8_t> frame = MakeRandomLayer2Frame({0, 1, 8, 3, 0, 1, 22}, 3);
  ASSERT_EQ(frame.size(), 384u);
  std::vector<uint8_t> data = {0xAB, 0xCD, 0xEF};
  data.insert(data.end(), frame.begin(), frame.end());
  data.insert(data.end(), frame.begin(), frame.end());
  uint32_t reference = (uint32_t{frame[0]} << 24) | (frame[1] << 16) | (frame[2] << 8) | frame[3];
  MemoryByteSource source(data.data(), data.size());
  uint8_t buffer[kMpegFrameBufferSize];
  ASSERT_EQ(ReadMpegFrameFrom(&source, buffer, 384, reference), 384);
  EXPECT_EQ(std::memcmp(buffer, frame.data(), 384), 0);
  EXPECT_EQ(source.position(), 3u + 384u);
  ASSERT_EQ(ReadMpegFrameFrom(&source, buffer, 384, reference), 384);
  EXPECT_EQ(ReadMpegFrameFrom(&source, buffer, 384, reference), 0);
}

}  // namespace
