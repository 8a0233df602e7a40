/*
 * Checks the input probe against byte images built in memory. Each case gives its bytes, the
 * result code it expects and, for results 0 and kProbeEmptyPcm, the StreamInfo fields it expects.
 * Frames, Stream and Id3 build the raw MPEG and tag bytes, and the test-bytes headers supply the
 * RIFF and WAVE helpers. Every case is written to a temporary file and also probed from memory,
 * and both answers must match the same row, so the file and memory readers are held to one
 * decision. Further tests cover paths that cannot be opened and every truncated prefix of three
 * inputs.
 */
#include "layerforge/probe.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "layerforge/test_bytes.h"
#include "layerforge/wave_test_bytes.h"

namespace {

// Frame headers used below.
const Bytes kMpeg1Layer2At128 = {0xFF, 0xFD, 0x80, 0x00};       // 44.1 kHz stereo
// Bitrate index 9 in the third byte gives 128 kbit/s for Layer III, and the fourth byte's top bits
// 01 select joint stereo, hence jointStereo 1 in its rows.
const Bytes kMpeg1Layer3At128Joint = {0xFF, 0xFB, 0x90, 0x40};  // 44.1 kHz joint stereo
// Mode 3 in the fourth byte marks mono, so its rows expect one channel; the frame length 417 is
// 144000 x 64 / 22050 rounded down.
const Bytes kMpeg2Layer2At64 = {0xFF, 0xF5, 0x80, 0xC0};        // 22.05 kHz mono
// Layer III of the lower version takes 72000 x 64 / 22050, which rounds down to 208: the
// frameLength its rows expect and the frame size its Stream uses.
const Bytes kMpeg2Layer3At64 = {0xFF, 0xF3, 0x80, 0x00};        // 22.05 kHz stereo

Bytes Then(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The 0x55 filler holds no 0xFF byte, so it never forms a sync of its own.
Bytes Frames(const Bytes& header, size_t total) {
  Bytes b = header;
  b.resize(total, 0x55);
  return b;
}

// count frames of frameBytes each, every one starting with header: a stream
// whose headers follow one another.
Bytes Stream(const Bytes& header, size_t frameBytes, int count) {
  Bytes b;
  // Each frame must be exactly as long as its header announces, or the next header would not sit
  // where the probe checks for it; 417 suits the 128 kbit/s 44.1 kHz headers, whose padding bit is
  // clear.
  for (int i = 0; i < count; ++i) b = Then(b, Frames(header, frameBytes));
  return b;
}

// An ID3v2 tag of tagSize bytes in all (10-byte header included), filled with
// bytes that hold no frame sync.
Bytes Id3(size_t tagSize) {
  // The size field counts only the body behind the 10-byte header, stored synchsafe at seven bits
  // per byte with the top bit clear, as Id3TagSize requires.
  size_t body = tagSize - 10;
  // Version 3, revision 0 and flags 0: with no footer flag the probe adds nothing, so it skips
  // exactly tagSize bytes.
  Bytes b = {'I', 'D', '3', 3, 0, 0};
  b.push_back(static_cast<uint8_t>((body >> 21) & 0x7F));
  b.push_back(static_cast<uint8_t>((body >> 14) & 0x7F));
  b.push_back(static_cast<uint8_t>((body >> 7) & 0x7F));
  b.push_back(static_cast<uint8_t>(body & 0x7F));
  b.resize(tagSize, 'T');
  return b;
}

// A RIFF file wrapping MPEG: a 30-byte format chunk, a "fact" chunk, then data.
Bytes RiffMpeg(int tag, const Bytes& header) {
  // The data payload starts at 12 + 38 + 12 + 8 = 70, the dataOffset these rows expect: the RIFF
  // header, a 38-byte format chunk, a 12-byte fact chunk and the data chunk header.
  Bytes chunks;
  AppendChunk(&chunks, "fmt ", FormatPayload(tag, 2, 44100, 0, 14));
  AppendChunk(&chunks, "fact", Bytes(4, 0));
  AppendChunk(&chunks, "data", Frames(header, 2000));
  return Riff(chunks);
}

struct ProbeCase {
  const char* name;
  Bytes bytes;
  int result;
  StreamInfo info;  // compared field by field when result is 0 or -13
};

// The tables pass these arguments by position: frequency, bitrate, frameLength, jointStereo,
// channels, layer, dataOffset, header; PCM rows give 0 for bitrate, frame length and header.
StreamInfo Info(int frequency, int bitrate, int frameLength, int joint, int channels, int layer, int offset,
                uint32_t header) {
  StreamInfo i;
  i.frequency = frequency;
  i.bitrate = bitrate;
  i.frameLength = frameLength;
  i.jointStereo = joint;
  i.channels = channels;
  i.layer = layer;
  i.dataOffset = offset;
  i.header = header;
  return i;
}

// WAVE files as playout and editing tools write them: the format chunk
// behind others, odd chunks with their pad byte, the extensible format.
std::vector<ProbeCase> StationWaveCases() {
  // Each expected offset adds 12 for the RIFF header and each chunk's size plus 8; with a 610-byte
  // bext and a 24-byte PCM format chunk, data's payload starts at 12 + 610 + 24 + 8 = 654.
  Bytes pcm = SampleBytes(std::vector<int16_t>(400, 5));
  Bytes fmt = PaddedChunk("fmt ", FormatPayload(1, 2, 44100, 16));
  Bytes data = PaddedChunk("data", pcm);
  // At 3108 bytes it pushes every later chunk past the window. In the long-LIST row the second
  // read starts at 3120 and ends before the data header at 7152, so the walk stops there without
  // finding data. PCM does not need that chunk, and the offset is still 7152 + 8 = 7160.
  Bytes bigJunk = PaddedChunk("JUNK", Bytes(3100, 0));
  Bytes mpegFmt = PaddedChunk("fmt ", FormatPayload(0x55, 2, 44100, 0, 14));
  // The note chunk ends at 47 with no pad byte, so the walk stays at 47 rather than 48 and data's
  // payload starts at 55; the odd LIST keeps its pad, giving 12 + 24 + 22 + 8 = 66.
  return {
      {"bext before the format", Riff(JoinBytes({BextChunk(), fmt, data})), 0, Info(44100, 0, 0, 0, 2, 0, 654, 0)},
      {"JUNK before the format", Riff(JoinBytes({PaddedChunk("JUNK", Bytes(28, 0)), fmt, data})), 0,
       Info(44100, 0, 0, 0, 2, 0, 80, 0)},
      {"odd LIST and its pad byte before the data", Riff(JoinBytes({fmt, PaddedChunk("LIST", Bytes(13, 'l')), data})),
       0, Info(44100, 0, 0, 0, 2, 0, 66, 0)},
      {"odd chunk without a pad byte", Riff(JoinBytes({fmt, Bytes{'n', 'o', 't', 'e', 3, 0, 0, 0, 1, 2, 3}, data})), 0,
       Info(44100, 0, 0, 0, 2, 0, 55, 0)},
      {"extensible 16-bit PCM stereo", Riff(JoinBytes({PaddedChunk("fmt ", ExtensiblePayload(1, 2, 48000, 16, 16)), data})),
       0, Info(48000, 0, 0, 0, 2, 0, 68, 0)},
      {"extensible 16-bit PCM mono", Riff(JoinBytes({PaddedChunk("fmt ", ExtensiblePayload(1, 1, 22050, 16, 16)), data})),
       0, Info(22050, 0, 0, 0, 1, 0, 68, 0)},
      {"extensible float", Riff(JoinBytes({PaddedChunk("fmt ", ExtensiblePayload(3, 2, 44100, 32, 32)), data})),
       0, Info(44100, 0, 0, 0, 2, 0, 68, 0)},
      {"extensible 24-bit PCM", Riff(JoinBytes({PaddedChunk("fmt ", ExtensiblePayload(1, 2, 44100, 24, 24)), data})),
       0, Info(44100, 0, 0, 0, 2, 0, 68, 0)},
      {"extensible 20 valid bits in 24", Riff(JoinBytes({PaddedChunk("fmt ", ExtensiblePayload(1, 1, 48000, 24, 20)), data})),
       0, Info(48000, 0, 0, 0, 1, 0, 68, 0)},
      {"extensible with more valid bits than its container",
       Riff(JoinBytes({PaddedChunk("fmt ", ExtensiblePayload(1, 2, 44100, 16, 24)), data})), kProbeUnknownFormat, {}},
      {"8-bit PCM behind bext", Riff(JoinBytes({BextChunk(), PaddedChunk("fmt ", FormatPayload(1, 2, 44100, 8)), data})),
       0, Info(44100, 0, 0, 0, 2, 0, 654, 0)},
      {"the format beyond the window", Riff(JoinBytes({bigJunk, fmt, data})), 0, Info(44100, 0, 0, 0, 2, 0, 3152, 0)},
      {"the format and a long LIST beyond the window",
       Riff(JoinBytes({bigJunk, fmt, PaddedChunk("LIST", Bytes(4000, 'l')), data})), 0,
       Info(44100, 0, 0, 0, 2, 0, 7160, 0)},
      {"no format chunk", Riff(JoinBytes({PaddedChunk("LIST", Bytes(30, 'l')), data})), kProbeUnknownFormat, {}},
      {"data before the format", Riff(JoinBytes({data, fmt})), kProbeUnknownFormat, {}},
      {"RIFF around Layer III behind bext",
       Riff(JoinBytes({BextChunk(), mpegFmt, PaddedChunk("data", Frames(kMpeg1Layer3At128Joint, 2000))})), 0,
       Info(44100, 128, 417, 1, 2, 3, 12 + 610 + 38 + 8, 0xFFFB9040)},
      {"RIFF around Layer II beyond the window",
       Riff(JoinBytes({bigJunk, mpegFmt, PaddedChunk("data", Frames(kMpeg1Layer2At128, 2000))})), 0,
       Info(44100, 128, 417, 0, 2, 2, 12 + 3108 + 38 + 8, 0xFFFD8000)},
  };
}

std::vector<ProbeCase> Cases() {
  Bytes pcm = SampleBytes(std::vector<int16_t>(400, 5));
  Bytes mp3 = Frames(kMpeg1Layer3At128Joint, 2000);
  Bytes stream = Stream(kMpeg1Layer3At128Joint, 417, 5);
  // A 900-byte tag holding a "picture" with frame syncs of an MPEG-2 16 kHz
  // mono stream, and 300 bytes of slack behind it that its size does not
  // count, holding another.
  Bytes falseSync = {0xFF, 0xF4, 0x88, 0xC0};
  Bytes pictureTag = Id3(900);
  std::copy(falseSync.begin(), falseSync.end(), pictureTag.begin() + 100);
  std::copy(falseSync.begin(), falseSync.end(), pictureTag.begin() + 500);
  // The picture tag's syncs lie inside its counted size and are skipped with it. The slack's sync
  // at offset 10 is scanned, but its frame ends in the real stream's 0x55 filler, so nothing
  // confirms it and the scan moves on to 900 + 300.
  Bytes slack(300, 0x20);
  std::copy(falseSync.begin(), falseSync.end(), slack.begin() + 10);
  // A 128-byte ID3v1 tag; "TAG" right behind the lone frame confirms that frame.
  Bytes id3v1 = {'T', 'A', 'G'};
  id3v1.resize(128, ' ');
  Bytes unpatched = SimpleWave(1, 2, 44100, 16, SampleBytes(std::vector<int16_t>(2 * 44100 * 2, 7)));
  // Zeroes the four bytes that the expected offset of 44 places as the data chunk's size; the walk
  // stops at the data identifier without reading that size.
  for (int i = 40; i < 44; ++i) unpatched[static_cast<size_t>(i)] = 0;
  std::vector<ProbeCase> cases = StationWaveCases();
  // 96000 keeps only its low 16 bits: 96000 - 65536 = 30464. Behind Id3(700) and 20 zero bytes,
  // the first confirmed frame is at 720. A lone header whose next frame position holds filler is
  // refused.
  std::vector<ProbeCase> more = {
      {"PCM with data size 0 and 2 s behind it", unpatched, 0, Info(44100, 0, 0, 0, 2, 0, 44, 0)},
      {"PCM 44.1 kHz stereo", SimpleWave(1, 2, 44100, 16, pcm), 0, Info(44100, 0, 0, 0, 2, 0, 44, 0)},
      {"PCM 96 kHz keeps the low 16 bits", SimpleWave(1, 2, 96000, 16, pcm), 0,
       Info(30464, 0, 0, 0, 2, 0, 44, 0)},
      {"PCM zero channels", SimpleWave(1, 0, 44100, 16, pcm), kProbeEmptyPcm, Info(44100, 0, 0, 0, 0, 0, 44, 0)},
      {"PCM zero frequency", SimpleWave(1, 1, 0, 16, pcm), kProbeEmptyPcm, Info(0, 0, 0, 0, 1, 0, 44, 0)},
      {"PCM 8-bit", SimpleWave(1, 2, 44100, 8, pcm), 0, Info(44100, 0, 0, 0, 2, 0, 44, 0)},
      {"PCM 12-bit", SimpleWave(1, 2, 44100, 12, pcm), kProbeUnknownFormat, {}},
      {"PCM 64-bit integer", SimpleWave(1, 2, 44100, 64, pcm), kProbeUnknownFormat, {}},
      {"IEEE float", SimpleWave(3, 2, 44100, 32, pcm), 0, Info(44100, 0, 0, 0, 2, 0, 44, 0)},
      {"IEEE double", SimpleWave(3, 1, 48000, 64, pcm), 0, Info(48000, 0, 0, 0, 1, 0, 44, 0)},
      {"IEEE float of 16 bits", SimpleWave(3, 2, 44100, 16, pcm), kProbeUnknownFormat, {}},
      {"RIFF not WAVE", Then({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, pcm), kProbeUnknownFormat, {}},
      {"RIFF around Layer II (0x50)", RiffMpeg(0x50, kMpeg1Layer2At128), 0,
       Info(44100, 128, 417, 0, 2, 2, 12 + 38 + 12 + 8, 0xFFFD8000)},
      {"RIFF around Layer III (0x55)", RiffMpeg(0x55, kMpeg1Layer3At128Joint), 0,
       Info(44100, 128, 417, 1, 2, 3, 70, 0xFFFB9040)},
      {"raw MPEG-1 Layer II", Frames(kMpeg1Layer2At128, 3000), 0, Info(44100, 128, 417, 0, 2, 2, 0, 0xFFFD8000)},
      {"raw MPEG-1 Layer III", mp3, 0, Info(44100, 128, 417, 1, 2, 3, 0, 0xFFFB9040)},
      {"MPEG-2 Layer II", Frames(kMpeg2Layer2At64, 1000), 0, Info(22050, 64, 417, 0, 1, 2, 0, 0xFFF580C0)},
      {"MPEG-2 Layer III", Frames(kMpeg2Layer3At64, 1000), 0, Info(22050, 64, 208, 0, 2, 3, 0, 0xFFF38000)},
      {"48 kHz", Frames({0xFF, 0xFD, 0x84, 0x00}, 1000), 0, Info(48000, 128, 384, 0, 2, 2, 0, 0xFFFD8400)},
      {"ID3v2 1500 bytes", Then(Id3(1500), stream), 0, Info(44100, 128, 417, 1, 2, 3, 1500, 0xFFFB9040)},
      {"ID3v2 5000 bytes", Then(Id3(5000), stream), 0, Info(44100, 128, 417, 1, 2, 3, 5000, 0xFFFB9040)},
      {"ID3v2 then MPEG-2", Then(Id3(600), Stream(kMpeg2Layer3At64, 208, 4)), 0,
       Info(22050, 64, 208, 0, 2, 3, 600, 0xFFF38000)},
      {"ID3v2 then padding falls back to the scan", Then(Then(Id3(700), Bytes(20, 0)), stream), 0,
       Info(44100, 128, 417, 1, 2, 3, 720, 0xFFFB9040)},
      {"ID3v2 then slack holding a false sync", Then(Then(pictureTag, slack), stream), 0,
       Info(44100, 128, 417, 1, 2, 3, 900 + 300, 0xFFFB9040)},
      {"two ID3v2 tags", Then(Then(Id3(600), Id3(900)), stream), 0, Info(44100, 128, 417, 1, 2, 3, 1500, 0xFFFB9040)},
      {"two ID3v2 tags, the second beyond the window", Then(Then(Id3(2500), pictureTag), stream), 0,
       Info(44100, 128, 417, 1, 2, 3, 3400, 0xFFFB9040)},
      {"ID3v2 then one frame to the end", Then(Id3(600), Frames(kMpeg1Layer3At128Joint, 417)), 0,
       Info(44100, 128, 417, 1, 2, 3, 600, 0xFFFB9040)},
      {"ID3v2 then one frame and an ID3v1 tag", Then(Then(Id3(600), Frames(kMpeg1Layer3At128Joint, 417)), id3v1), 0,
       Info(44100, 128, 417, 1, 2, 3, 600, 0xFFFB9040)},
      {"ID3v2 then a lone header", Then(Id3(600), Frames(kMpeg1Layer3At128Joint, 1000)), kProbeUnknownFormat, {}},
      {"ID3v2 then a false sync only", Then(pictureTag, slack), kProbeUnknownFormat, {}},
      {"ID3v2 with no frame", Id3(2500), kProbeUnknownFormat, {}},
      {"ID3v2 past the end of the file", Id3(20), kProbeUnknownFormat, {}},
      {"Layer I", Frames({0xFF, 0xFF, 0x80, 0x00}, 1000), kProbeUnknownFormat, {}},
      {"free format", Frames({0xFF, 0xFD, 0x00, 0x00}, 1000), kProbeUnknownFormat, {}},
      {"bitrate index 15", Frames({0xFF, 0xFD, 0xF0, 0x00}, 1000), kProbeUnknownFormat, {}},
      {"bad sampling frequency", Frames({0xFF, 0xFD, 0x8C, 0x00}, 1000), kProbeUnknownFormat, {}},
      {"text file", Then({'h', 'e', 'l', 'l', 'o'}, Bytes(100, ' ')), kProbeUnknownFormat, {}},
      {"empty file", {}, kProbeUnknownFormat, {}},
      {"truncated RIFF", {'R', 'I', 'F', 'F', 9, 0}, kProbeUnknownFormat, {}},
      {"truncated frame header", {0xFF, 0xFD}, kProbeUnknownFormat, {}},
  };
  cases.insert(cases.end(), more.begin(), more.end());
  return cases;
}

void ExpectInfo(const StreamInfo& got, const StreamInfo& want, const char* name) {
  EXPECT_EQ(got.frequency, want.frequency) << name;
  EXPECT_EQ(got.bitrate, want.bitrate) << name;
  EXPECT_EQ(got.frameLength, want.frameLength) << name;
  EXPECT_EQ(got.jointStereo, want.jointStereo) << name;
  EXPECT_EQ(got.channels, want.channels) << name;
  EXPECT_EQ(got.layer, want.layer) << name;
  EXPECT_EQ(got.dataOffset, want.dataOffset) << name;
  EXPECT_EQ(got.header, want.header) << name;
}

TEST(Probe, FilesAndMemoryGiveTheSameAnswer) {
  for (const ProbeCase& c : Cases()) {
    std::string path = TempPath("input");
    WriteBytes(path, c.bytes);
    StreamInfo fromFile;
    fromFile.layer = 77;  // must be cleared
    EXPECT_EQ(ProbeInputFile(path.c_str(), &fromFile), c.result) << c.name;
    StreamInfo fromMemory;
    EXPECT_EQ(ProbeInputBytes(c.bytes.data(), c.bytes.size(), &fromMemory), c.result) << c.name;
    if (c.result == 0 || c.result == kProbeEmptyPcm) {
      ExpectInfo(fromFile, c.info, c.name);
      ExpectInfo(fromMemory, c.info, c.name);
    }
    // Checked for every row, the failing ones too, because ProbeInputFile clears *info before it
    // tries to open the file.
    EXPECT_NE(fromFile.layer, 77) << c.name;
  }
}

TEST(Probe, OpenFailures) {
  StreamInfo info;
  // A missing file fails to open, and the temporary directory is refused as a directory path; both
  // give kProbeCannotOpen.
  EXPECT_EQ(ProbeInputFile(TempPath("missing").c_str(), &info), kProbeCannotOpen);
  EXPECT_EQ(ProbeInputFile(::testing::TempDir().c_str(), &info), kProbeCannotOpen);
}

TEST(Probe, EveryTruncationOfAWaveAndAnMp3IsSafe) {
  // Every prefix, from 0 bytes to the whole input, is probed from memory.
  const Bytes inputs[] = {SimpleWave(1, 2, 44100, 16, Bytes(64, 1)), Then(Id3(40), Frames(kMpeg1Layer2At128, 60)),
                          RiffMpeg(0x55, kMpeg1Layer3At128Joint)};
  for (const Bytes& full : inputs) {
    for (size_t n = 0; n <= full.size(); ++n) {
      StreamInfo info;
      int result = ProbeInputBytes(full.data(), n, &info);
      // A memory probe never reports kProbeCannotOpen, whatever the cut.
      EXPECT_TRUE(result == 0 || result == kProbeUnknownFormat || result == kProbeEmptyPcm) << "length " << n;
    }
  }
}

}  // namespace
