// Variable bitrate and tails: every frame is read at its own length, data
// that holds no further frame ends the stream, and a Layer III information
// frame is skipped. Streams made in code, cuts of the ISO compliance streams in
// testdata/vbr, and (when lame, twolame and ffmpeg are installed) streams made
// by the encoders, decoded against ffmpeg's length.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "common/log_list.h"
#include "layerforge/decode_test_support.h"
#include "layerforge/decode_to_wave.h"
#include "mpegdec/mpeg_decoder.h"
#include "mpegdec/test_streams.h"

namespace {

using namespace mpegdec_test;
using Frames = std::vector<std::vector<uint8_t>>;

using decode_test::Join;
decode_test::CaptureSink& gSink = decode_test::Sink();

int Quiet(void*, const char*) { return 0; }

void Append(std::vector<uint8_t>* to, const std::vector<uint8_t>& bytes) {
  to->insert(to->end(), bytes.begin(), bytes.end());
}

void Append(std::vector<uint8_t>* to, const char* text) {
  to->insert(to->end(), text, text + std::strlen(text));
}

uint32_t HeaderOf(const std::vector<uint8_t>& frame) {
  return (uint32_t{frame[0]} << 24) | (uint32_t{frame[1]} << 16) | (uint32_t{frame[2]} << 8) | frame[3];
}

// Layer II frames whose bitrate index follows indices, every third one padded
// (at 44.1 kHz, where padding occurs).
Frames VariableFrames(RandomFrameSpec spec, const std::vector<int>& indices) {
  Frames frames;
  for (size_t i = 0; i < indices.size(); ++i) {
    spec.bitrateIndex = indices[i];
    std::vector<uint8_t> f = MakeRandomLayer2Frame(spec, static_cast<uint32_t>(100 + i));
    if (spec.samplingFrequency == 0 && i % 3 == 2) {
      f[2] |= 0x02;
      f.push_back(0);
    }
    frames.push_back(f);
  }
  return frames;
}

// The lengths ReadMpegFrameFrom gives for data, up to the end of the data, and
// its last result.
std::vector<int> ReadLengths(const std::vector<uint8_t>& data, int frameLength, uint32_t reference, int* last) {
  MemoryByteSource source(data.data(), data.size());
  uint8_t buffer[kMpegFrameBufferSize];
  std::vector<int> lengths;
  int r;
  while ((r = ReadMpegFrameFrom(&source, buffer, frameLength, reference)) > 0) lengths.push_back(r);
  *last = r;
  return lengths;
}

TEST(ReadMpegFrame, EachFrameAtTheLengthOfItsOwnHeader) {
  struct Case {
    const char* name;
    RandomFrameSpec spec;
    std::vector<int> indices;
  } cases[] = {
      {"MPEG-1 44.1 kHz stereo", {1, 0, 8, 0, 0, 1, 22}, {8, 4, 11, 14, 6, 10, 4, 13, 8, 9}},
      {"MPEG-1 48 kHz mono", {1, 1, 1, 3, 0, 1, 22}, {1, 2, 10, 3, 1, 9, 4, 1}},
      {"MPEG-1 32 kHz stereo, CRC", {1, 2, 8, 0, 0, 0, 22}, {14, 4, 9, 4, 12}},
      {"MPEG-2 22.05 kHz stereo", {0, 0, 8, 0, 0, 1, 22}, {8, 1, 14, 3, 10, 1}},
      {"MPEG-2 16 kHz mono", {0, 2, 1, 3, 0, 1, 22}, {1, 14, 2, 1, 7}},
  };
  for (const Case& c : cases) {
    Frames frames = VariableFrames(c.spec, c.indices);
    std::vector<int> want;
    for (const auto& f : frames) want.push_back(static_cast<int>(f.size()));
    int last = 0;
    std::vector<int> got = ReadLengths(Join(frames), want[0], HeaderOf(frames[0]), &last);
    EXPECT_EQ(got, want) << c.name;
    EXPECT_EQ(last, 0) << c.name;
  }
}

TEST(ReadMpegFrame, FrameBytesFollowTheHeader) {
  const uint32_t mpeg1Layer3 = 0xFFFB9000;  // 128 kbit/s, 44.1 kHz
  const uint32_t mpeg2Layer3 = 0xFFF38000;  // 64 kbit/s, 22.05 kHz
  const uint32_t mpeg2Layer2 = 0xFFF58000;
  struct Case {
    uint8_t header[4];
    uint32_t reference;
    int bytes;
  } cases[] = {
      {{0xFF, 0xFB, 0x90, 0x00}, mpeg1Layer3, 417},
      {{0xFF, 0xFB, 0x92, 0x00}, mpeg1Layer3, 418},
      {{0xFF, 0xFB, 0x10, 0x00}, mpeg1Layer3, 104},   // 32 kbit/s
      {{0xFF, 0xFB, 0xE0, 0xC0}, mpeg1Layer3, 1044},  // 320 kbit/s, mono
      {{0xFF, 0xFB, 0x14, 0x00}, 0xFFFB9400, 96},     // 32 kbit/s at 48 kHz
      {{0xFF, 0xF3, 0x80, 0x00}, mpeg2Layer3, 208},
      {{0xFF, 0xF3, 0x18, 0x00}, 0xFFF38800, 36},     // 8 kbit/s at 16 kHz
      {{0xFF, 0xF5, 0x80, 0x00}, mpeg2Layer2, 417},
      {{0xFF, 0xFB, 0x00, 0x00}, mpeg1Layer3, 0},     // free format
      {{0xFF, 0xFB, 0xF0, 0x00}, mpeg1Layer3, 0},     // forbidden index
      {{0xFF, 0xFB, 0x94, 0x00}, mpeg1Layer3, 0},     // another sampling frequency
      {{0xFF, 0xFD, 0x90, 0x00}, mpeg1Layer3, 0},     // another layer
      {{0xFF, 0xFA, 0x90, 0x00}, mpeg1Layer3, 0},     // a CRC the reference has not
      {{0xFF, 0xFB, 0x90, 0x00}, 0xFFFB9000 | 0x0C00, 0},  // reference at another frequency
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MpegFrameBytes(c.header, c.reference), c.bytes)
        << std::hex << int{c.header[1]} << " " << int{c.header[2]} << " " << int{c.header[3]};
  }
}

// The ISO compliance streams he_32khz, he_44khz and he_48khz switch the
// bitrate frame by frame from 32 to 320 kbit/s. The cuts hold their first and
// last frames; the counts are those ffmpeg decodes.
struct ComplianceCut {
  const char* file;
  size_t frames;
  int frequency;
};
const ComplianceCut kComplianceCuts[] = {
    {"testdata/vbr/he_32khz_ends.mp3", 38, 32000},
    {"testdata/vbr/he_44khz_ends.mp3", 60, 44100},
    {"testdata/vbr/he_48khz_ends.mp3", 53, 48000},
};

TEST(ReadMpegFrame, ComplianceStreamsReadFrameByFrame) {
  for (const ComplianceCut& c : kComplianceCuts) {
    std::vector<uint8_t> data = ReadFileBytes(c.file);
    ASSERT_GT(data.size(), 4u) << c.file;
    int first = MpegFrameBytes(data.data(), HeaderOf(data));
    int last = 0;
    std::vector<int> lengths = ReadLengths(data, first, HeaderOf(data), &last);
    EXPECT_EQ(lengths.size(), c.frames) << c.file;
    EXPECT_EQ(last, 0) << c.file;
    size_t total = 0;
    for (int n : lengths) total += static_cast<size_t>(n);
    EXPECT_EQ(total, data.size()) << c.file;
  }
}

TEST(ReadMpegFrame, InformationFramesAreKnownByTheirTag) {
  // MPEG-1 stereo: 32 bytes of side information; mono 17; MPEG-2 mono 9.
  struct Case {
    const char* name;
    uint8_t header[4];
    size_t at;
    const char* tag;
    bool information;
  } cases[] = {
      {"MPEG-1 stereo Xing", {0xFF, 0xFB, 0x90, 0x00}, 36, "Xing", true},
      {"MPEG-1 stereo Info", {0xFF, 0xFB, 0x90, 0x00}, 36, "Info", true},
      {"MPEG-1 mono Xing", {0xFF, 0xFB, 0x90, 0xC0}, 21, "Xing", true},
      {"MPEG-1 with CRC", {0xFF, 0xFA, 0x90, 0x00}, 38, "Info", true},
      {"MPEG-2 mono Info", {0xFF, 0xF3, 0x80, 0xC0}, 13, "Info", true},
      {"MPEG-2 stereo Xing", {0xFF, 0xF3, 0x80, 0x00}, 21, "Xing", true},
      {"the tag elsewhere", {0xFF, 0xFB, 0x90, 0x00}, 21, "Xing", false},
      {"Layer II", {0xFF, 0xFD, 0x90, 0x00}, 36, "Xing", false},
      {"another tag", {0xFF, 0xFB, 0x90, 0x00}, 36, "VBRI", false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> frame(200, 0);
    std::memcpy(frame.data(), c.header, 4);
    std::memcpy(frame.data() + c.at, c.tag, 4);
    EXPECT_EQ(IsInformationFrame(frame.data(), frame.size()), c.information) << c.name;
  }
  std::vector<uint8_t> shortFrame = {0xFF, 0xFB, 0x90, 0x00, 'X', 'i', 'n', 'g'};
  EXPECT_FALSE(IsInformationFrame(shortFrame.data(), shortFrame.size()));
}

class TailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    decode_test::SetUpOnce();
    dir = ScratchDir();
  }
  // Decodes input through the driver; returns its result and the WAVE's samples.
  int Decode(const std::vector<uint8_t>& input, int channels, int frequency, std::vector<int16_t>* pcm) {
    std::string in = dir + "/tail_in.mpg";
    std::string out = dir + "/tail_out.wav";
    WriteFileBytes(in, input);
    int r = DecodeMpegToWave(in.c_str(), out.c_str(), channels, frequency, Quiet, nullptr);
    std::vector<uint8_t> bytes = ReadFileBytes(out);
    pcm->clear();
    if (bytes.size() > 44) {
      pcm->resize((bytes.size() - 44) / 2);
      std::memcpy(pcm->data(), bytes.data() + 44, pcm->size() * 2);
    }
    return r;
  }
  std::string dir;
};

std::vector<uint8_t> Id3v1() {
  std::vector<uint8_t> tag(128, ' ');
  std::memcpy(tag.data(), "TAGMorning news", 15);
  tag[127] = 12;
  return tag;
}

// An APEv2 tag: header, one item, footer.
std::vector<uint8_t> Apev2() {
  std::vector<uint8_t> item = {5, 0, 0, 0, 0, 0, 0, 0};
  Append(&item, "Title");
  item.push_back(0);
  Append(&item, "Jingle");
  std::vector<uint8_t> block(32, 0);
  std::memcpy(block.data(), "APETAGEX", 8);
  block[8] = 0xD0;
  block[9] = 0x07;  // version 2000
  block[12] = static_cast<uint8_t>(item.size() + 32);
  block[16] = 1;  // one item
  std::vector<uint8_t> tag = block;
  tag[23] = 0xA0;  // header flags: has header, is header
  Append(&tag, item);
  block[23] = 0x80;
  Append(&tag, block);
  return tag;
}

std::vector<uint8_t> Lyrics3() {
  std::vector<uint8_t> block;
  Append(&block, "LYRICSBEGININD0000210LYR00023[00:01]Good morning, hello000075LYRICS200");
  return block;
}

// Single channel, 1152 samples a frame: the WAVE holds every frame's samples.
TEST_F(TailTest, ComplianceStreamsDecodeWhole) {
  for (const ComplianceCut& c : kComplianceCuts) {
    std::vector<int16_t> pcm;
    ASSERT_EQ(Decode(ReadFileBytes(c.file), 1, c.frequency, &pcm), 0) << c.file << ": " << gSink.Last();
    EXPECT_EQ(pcm.size(), c.frames * 1152) << c.file;
  }
}

TEST_F(TailTest, TailsWithoutAFrameEndTheData) {
  // 48- and 96-byte frames: every tag is longer than a frame and its look-ahead.
  Frames tiny = VariableFrames({0, 1, 1, 3, 0, 1, 22}, std::vector<int>(12, 1));  // 8 kbit/s, 24 kHz
  Frames small = VariableFrames({1, 1, 1, 3, 0, 1, 22}, std::vector<int>(10, 1));  // 32 kbit/s, 48 kHz
  Frames usual = VariableFrames({1, 0, 8, 0, 0, 1, 22}, {8, 8, 11, 4, 8, 8});       // 44.1 kHz, VBR
  ASSERT_EQ(tiny[0].size(), 48u);
  ASSERT_EQ(small[0].size(), 96u);
  std::vector<uint8_t> riff;
  ASSERT_TRUE(WriteMpegWave(dir + "/tail.wav", Join(usual), 44100, 2));
  riff = ReadFileBytes(dir + "/tail.wav");
  std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 33, 0, 0, 0};
  Append(&list, "INFOINAM");
  list.resize(list.size() + 25, 'x');
  list.push_back(0);  // pad byte
  std::vector<uint8_t> noise(3000);
  std::mt19937 random(7);
  for (auto& b : noise) b = static_cast<uint8_t>(random() % 0xFF);  // never 0xFF: no sync

  struct Case {
    const char* name;
    Frames frames;
    std::vector<std::vector<uint8_t>> tail;
    int channels;
    int frequency;
  } cases[] = {
      {"ID3v1 behind 48-byte frames", tiny, {Id3v1()}, 1, 24000},
      {"ID3v1 behind 96-byte frames", small, {Id3v1()}, 1, 48000},
      {"APEv2 and ID3v1", usual, {Apev2(), Id3v1()}, 2, 44100},
      {"APEv2 and ID3v1 behind 96-byte frames", small, {Apev2(), Id3v1()}, 1, 48000},
      {"Lyrics3 and ID3v1", small, {Lyrics3(), Id3v1()}, 1, 48000},
      {"3000 bytes without a sync", usual, {noise}, 2, 44100},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> input = Join(c.frames);
    for (const auto& t : c.tail) Append(&input, t);
    std::vector<int16_t> pcm;
    ASSERT_EQ(Decode(input, c.channels, c.frequency, &pcm), 0) << c.name << ": " << gSink.Last();
    EXPECT_NE(gSink.Last().find("MPEG decoded ok"), std::string::npos) << c.name;
    std::vector<int16_t> want;
    DecodeAll(Join(c.frames), 9, &want);
    EXPECT_EQ(pcm, want) << c.name;
  }

  // A last frame cut short by the end of the file decodes as far as it goes,
  // its missing bytes taken as zeros; a file holding only part of its first
  // frame has no frame.
  std::vector<uint8_t> cut(usual[1].begin(), usual[1].begin() + 300);
  std::vector<uint8_t> input = Join(usual);
  Append(&input, cut);
  cut.resize(usual[1].size(), 0);
  Frames padded = usual;
  padded.push_back(cut);
  std::vector<int16_t> pcm;
  std::vector<int16_t> want;
  ASSERT_EQ(Decode(input, 2, 44100, &pcm), 0) << gSink.Last();
  DecodeAll(Join(padded), 9, &want);
  EXPECT_EQ(pcm.size(), 7u * 2304);
  EXPECT_EQ(pcm, want);
  EXPECT_EQ(Decode(std::vector<uint8_t>(usual[0].begin(), usual[0].begin() + 300), 2, 44100, &pcm), -1);

  // RIFF: the data ends with the data chunk, whatever follows it.
  std::vector<uint8_t> withList = riff;
  Append(&withList, list);
  std::vector<uint8_t> withFrameLikeChunk = riff;
  std::vector<uint8_t> chunk = {'j', 'u', 'n', 'k', 8, 0, 0, 0};
  Append(&chunk, {usual[0].begin(), usual[0].begin() + 8});
  Append(&withFrameLikeChunk, chunk);
  for (const auto& input : {withList, withFrameLikeChunk}) {
    std::vector<int16_t> pcm;
    ASSERT_EQ(Decode(input, 2, 44100, &pcm), 0) << gSink.Last();
    std::vector<int16_t> want;
    DecodeAll(Join(usual), 9, &want);
    EXPECT_EQ(pcm, want);
  }
}

TEST_F(TailTest, GarbageBeforeFurtherFramesStillFails) {
  Frames frames = VariableFrames({1, 0, 8, 0, 0, 1, 22}, {8, 4, 8, 11, 8});
  std::vector<uint8_t> garbage(600, 0x11);
  struct Case {
    const char* name;
    std::vector<uint8_t> input;
  } cases[] = {
      {"garbage, then frames", {}},
      {"garbage, then the last frame", {}},
      {"a tag longer than a frame, then frames", {}},
      {"frames with a CRC from the fourth on", {}},
  };
  Frames withCrc = VariableFrames({1, 0, 8, 0, 0, 0, 22}, {8, 4, 8});
  for (size_t i = 0; i < 3; ++i) Append(&cases[3].input, frames[i]);
  for (const auto& f : withCrc) Append(&cases[3].input, f);
  // 96-byte frames: the tag does not fit in the resynchronisation window.
  Frames small = VariableFrames({1, 1, 1, 3, 0, 1, 22}, std::vector<int>(5, 1));
  for (size_t i = 0; i < frames.size(); ++i) {
    Append(&cases[0].input, frames[i]);
    if (i == 1) Append(&cases[0].input, garbage);
    if (i < 4) Append(&cases[1].input, frames[i]);
    Append(&cases[2].input, small[i]);
    if (i == 2) Append(&cases[2].input, Id3v1());
  }
  Append(&cases[1].input, garbage);
  Append(&cases[1].input, frames[4]);
  for (const Case& c : cases) {
    std::vector<int16_t> pcm;
    EXPECT_EQ(Decode(c.input, 2, 44100, &pcm), -1) << c.name;
    EXPECT_NE(gSink.Last().find("synchronisation lost"), std::string::npos) << c.name << ": " << gSink.Last();
  }
}

// A 16-bit PCM WAVE of a tone under noise whose loudness changes, so that a
// variable-bitrate encoder changes its bitrate.
void WriteTestWave(const std::string& path, int frequency, int seconds) {
  std::vector<uint8_t> w;
  size_t frames = static_cast<size_t>(frequency) * static_cast<size_t>(seconds);
  auto le = [&w](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) w.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  Append(&w, "RIFF");
  le(static_cast<uint32_t>(36 + frames * 4), 4);
  Append(&w, "WAVEfmt ");
  le(16, 4);
  le(1, 2);
  le(2, 2);
  le(static_cast<uint32_t>(frequency), 4);
  le(static_cast<uint32_t>(frequency * 4), 4);
  le(4, 2);
  le(16, 2);
  Append(&w, "data");
  le(static_cast<uint32_t>(frames * 4), 4);
  const double kPi = 3.14159265358979323846;
  std::mt19937 random(11);
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  for (size_t i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / frequency;
    double loud = 0.5 + 0.5 * std::sin(t * 3.0);
    for (int c = 0; c < 2; ++c) {
      double v = 6000 * std::sin(t * 2 * kPi * (440 + 110 * c)) + 9000 * loud * noise(random);
      le(static_cast<uint16_t>(static_cast<int16_t>(v)), 2);
    }
  }
  WriteFileBytes(path, w);
}

// Sample frames of the 16-bit stereo WAVE at path, or of ffmpeg's decode of it.
long WaveFrames(const std::string& path) {
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  return bytes.size() > 44 ? static_cast<long>((bytes.size() - 44) / 4) : -1;
}

long FfmpegFrames(const std::string& path) {
  std::string raw = path + ".ffmpeg.raw";
  if (!RunCommand("ffmpeg -v error -y -i '" + path + "' -ac 2 -f s16le -acodec pcm_s16le '" + raw + "'")) return -1;
  return static_cast<long>(ReadFileBytes(raw).size() / 4);
}

TEST_F(TailTest, EncodersVariableBitrateStreamsDecodeWhole) {
  if (!RunCommand("command -v lame") || !RunCommand("command -v twolame") || !RunCommand("command -v ffmpeg")) {
    GTEST_SKIP() << "lame, twolame or ffmpeg is not installed";
  }
  const int frequencies[] = {32000, 44100, 48000, 16000, 22050, 24000};
  struct Encoder {
    const char* name;
    const char* command;  // %s: kHz, input, output
    long slack;           // sample frames ours may have beyond ffmpeg's: the
                          // encoder delay and padding that ffmpeg trims
  } encoders[] = {
      {"lame -V 5", "lame --quiet -V 5 --resample %s '%s' '%s'", 1152 + 1105},
      {"lame --abr 64", "lame --quiet --abr 64 --resample %s '%s' '%s'", 1152 + 1105},
      {"twolame -v", "twolame --quiet -v -V 5 '%s' '%s'", 0},
  };
  for (int frequency : frequencies) {
    std::string wave = dir + "/vbr_" + std::to_string(frequency) + ".wav";
    WriteTestWave(wave, frequency, 2);
    char khz[16];
    std::snprintf(khz, sizeof khz, "%g", frequency / 1000.0);
    for (const Encoder& e : encoders) {
      std::string name = std::string(e.name) + " at " + std::to_string(frequency);
      std::string stream = dir + "/vbr_stream.mpg";
      char command[1024];
      if (e.slack == 0) {
        std::snprintf(command, sizeof command, e.command, wave.c_str(), stream.c_str());
      } else {
        std::snprintf(command, sizeof command, e.command, khz, wave.c_str(), stream.c_str());
      }
      ASSERT_TRUE(RunCommand(command)) << name;
      std::string out = dir + "/vbr_out.wav";
      ASSERT_EQ(DecodeMpegToWave(stream.c_str(), out.c_str(), 2, frequency, Quiet, nullptr), 0)
          << name << ": " << gSink.Last();
      long ours = WaveFrames(out);
      long reference = FfmpegFrames(stream);
      ASSERT_GT(reference, 0) << name;
      EXPECT_GE(ours, reference) << name;
      EXPECT_LE(ours, reference + e.slack) << name;
      EXPECT_GE(ours, 2L * frequency) << name << ": the whole input";
    }
  }
}

// Tails behind encoder-made Layer III: 36-byte frames (8 kbit/s at 16 kHz)
// and 96-byte frames (32 kbit/s at 48 kHz) with the encoder's ID3v1 tag, and
// an APEv2 tag put before the ID3v1 tag of a variable-bitrate stream.
TEST_F(TailTest, EncodersTailedStreamsDecodeWhole) {
  if (!RunCommand("command -v lame") || !RunCommand("command -v ffmpeg")) {
    GTEST_SKIP() << "lame or ffmpeg is not installed";
  }
  struct Case {
    const char* name;
    int frequency;
    const char* options;
    bool ape;
  } cases[] = {
      {"36-byte frames and ID3v1", 16000, "-b 8 -m m --resample 16 --id3v1-only --tt Jingle", false},
      {"96-byte frames and ID3v1", 48000, "-b 32 -m m --resample 48 --id3v1-only --tt Jingle", false},
      {"VBR, APEv2 and ID3v1", 44100, "-V 5 --resample 44.1", true},
  };
  for (const Case& c : cases) {
    std::string wave = dir + "/tailed.wav";
    WriteTestWave(wave, c.frequency, 2);
    std::string stream = dir + "/tailed.mp3";
    ASSERT_TRUE(RunCommand("lame --quiet " + std::string(c.options) + " '" + wave + "' '" + stream + "'")) << c.name;
    long reference = FfmpegFrames(stream);
    if (c.ape) {
      std::vector<uint8_t> bytes = ReadFileBytes(stream);
      Append(&bytes, Apev2());
      Append(&bytes, Id3v1());
      WriteFileBytes(stream, bytes);
    }
    std::string out = dir + "/tailed_out.wav";
    ASSERT_EQ(DecodeMpegToWave(stream.c_str(), out.c_str(), 2, c.frequency, Quiet, nullptr), 0)
        << c.name << ": " << gSink.Last();
    EXPECT_NE(gSink.Last().find("MPEG decoded ok"), std::string::npos) << c.name;
    long ours = WaveFrames(out);
    EXPECT_GE(ours, reference) << c.name;
    EXPECT_LE(ours, reference + 1152 + 1105) << c.name;
  }
}

}  // namespace
