/*
 * Tests WAVE reading, header parsing, writing and error texts on WAVE images built in memory by
 * the test-byte helpers, written to temporary files where a real open is needed. The table test
 * pairs each image with its expected code and thread error text, and checks that WaveParseHeader
 * over the same bytes returns the same code as WaveOpenRead. Writing tests call WaveCreate,
 * WaveWrite and WaveClose in that order and compare the result with SimpleWave's image, so the two
 * 44-byte headers must match byte for byte.
 */
#include "layerforge/wave_file.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "layerforge/test_bytes.h"
#include "layerforge/wave_test_bytes.h"

namespace {

// Eight 16-bit samples, 16 bytes: four stereo frames, or eight frames where a test opens them as
// mono.
const Bytes kFourFrames = SampleBytes({1, -1, 2, -2, 300, -300, 32767, -32768});

struct OpenCase {
  const char* name;
  Bytes bytes;
  int expected;  // the code, or 0 for a good open
  const char* text;
  // Only the mono extensible case sets this; every other good open expects stereo.
  int channels = 2;  // of a good open
};

Bytes Chunk(const char* id, const Bytes& payload) {
  Bytes b;
  AppendChunk(&b, id, payload);
  return b;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

std::vector<OpenCase> OpenCases() {
  Bytes fmt = Chunk("fmt ", FormatPayload(1, 2, 44100, 16));
  Bytes data = Chunk("data", kFourFrames);
  Bytes good = Riff(Concat({fmt, data}));
  // 30 bytes: the RIFF header, the "fmt " chunk header and 10 of its 16 payload bytes, so reading
  // the whole format chunk fails with kWaveCorrupted.
  Bytes truncatedFmt = Bytes(good.begin(), good.begin() + 12 + 8 + 10);
  Bytes pastEnd = Concat({fmt, Chunk("LIST", Bytes(4, 'x'))});
  // The 12-byte LIST chunk ends pastEnd, so size minus 8 is its size field; 255 sends the walk
  // past the end, where the short chunk read after a format gives kWaveNoData.
  pastEnd[pastEnd.size() - 8] = 0xFF;  // LIST size low byte: far past the end
  Bytes riffx = good;
  riffx[3] = 'X';
  Bytes wavx = good;
  wavx[11] = 'X';
  // At 11 bytes the 12-byte RIFF read fails, so the file is not a WAVE; at 15 the RIFF header is
  // whole but only 3 bytes of the first chunk header remain, which counts as damage. In "chunks
  // after data" the walk stops at "data" with its size of 16, so the cue chunk is never read.
  return {
      {"good 16-bit stereo", good, 0, "No error"},
      {"empty file", {}, kWaveNotWave, "Not a WAVE file"},
      {"11 bytes", Bytes(good.begin(), good.begin() + 11), kWaveNotWave, "Not a WAVE file"},
      {"RIFX", riffx, kWaveNotWave, "Not a WAVE file"},
      {"not WAVE", wavx, kWaveNotRiffWave, "Not a RIFF WAVE file"},
      {"no chunk header", Bytes(good.begin(), good.begin() + 15), kWaveCorrupted, "File corrupted"},
      {"short format chunk", truncatedFmt, kWaveCorrupted, "File corrupted"},
      {"format after a LIST chunk", Riff(Concat({Chunk("LIST", Bytes(6, 'x')), fmt, data})), 0, "No error"},
      {"Broadcast WAVE: bext before the format", Riff(Concat({BextChunk(), fmt, data})), 0, "No error"},
      {"JUNK before the format", Riff(Concat({PaddedChunk("JUNK", Bytes(28, 0)), fmt, data})), 0, "No error"},
      {"format beyond 3000 bytes", Riff(Concat({PaddedChunk("JUNK", Bytes(3100, 0)), fmt, data})), 0,
       "No error"},
      {"odd LIST with its pad byte", Riff(Concat({fmt, PaddedChunk("LIST", Bytes(13, 'l')), data})), 0,
       "No error"},
      {"extensible 16-bit PCM stereo", Riff(Concat({Chunk("fmt ", ExtensiblePayload(1, 2, 44100, 16, 16)), data})),
       0, "No error"},
      {"extensible 16-bit PCM mono", Riff(Concat({Chunk("fmt ", ExtensiblePayload(1, 1, 44100, 16, 16)), data})),
       0, "No error", 1},
      {"extensible float", Riff(Concat({Chunk("fmt ", ExtensiblePayload(3, 2, 44100, 32, 32)), data})),
       kWaveBadFormat, "Unsupported format"},
      {"extensible 24-bit PCM", Riff(Concat({Chunk("fmt ", ExtensiblePayload(1, 2, 44100, 24, 24)), data})),
       kWaveBadBits, "Unsupported bits per sample"},
      {"extensible 16-bit PCM in six channels",
       Riff(Concat({Chunk("fmt ", ExtensiblePayload(1, 6, 44100, 16, 16)), data})), kWaveBadChannels,
       "Unsupported number of channels"},
      {"extensible format cut short", Riff(Concat({Chunk("fmt ", FormatPayload(0xFFFE, 2, 44100, 16, 2)), data})),
       kWaveBadFormat, "Unsupported format"},
      {"data before the format", Riff(Concat({data, fmt})), kWaveNotRiffWave, "Not a RIFF WAVE file"},
      {"no data chunk", Riff(fmt), kWaveNoData, "No data in file"},
      {"chunk past the end", Riff(pastEnd), kWaveNoData, "No data in file"},
      {"float samples", SimpleWave(3, 2, 44100, 32, kFourFrames), kWaveBadFormat, "Unsupported format"},
      {"8-bit samples", SimpleWave(1, 2, 44100, 8, kFourFrames), kWaveBadBits, "Unsupported bits per sample"},
      {"6 channels", SimpleWave(1, 6, 44100, 16, kFourFrames), kWaveBadChannels,
       "Unsupported number of channels"},
      {"0 channels", SimpleWave(1, 0, 44100, 16, kFourFrames), kWaveBadChannels,
       "Unsupported number of channels"},
      {"18-byte format chunk", Riff(Concat({Chunk("fmt ", FormatPayload(1, 2, 44100, 16, 2)), data})), 0,
       "No error"},
      {"odd chunk without its pad byte", Riff(Concat({fmt, Chunk("note", Bytes(3, 'n')), data})), 0, "No error"},
      {"chunks after data", Riff(Concat({fmt, data, Chunk("cue ", Bytes(24, 7))})), 0, "No error"},
  };
}

TEST(WaveFile, OpenReadCodesAndTexts) {
  for (const OpenCase& c : OpenCases()) {
    std::string path = TempPath("in.wav");
    WriteBytes(path, c.bytes);
    WaveFile wave;
    int result = WaveOpenRead(path.c_str(), &wave);
    if (c.expected == 0) {
      EXPECT_GE(result, 0) << c.name;
      EXPECT_EQ(wave.dataSize, kFourFrames.size()) << c.name;
      EXPECT_EQ(wave.channels, c.channels) << c.name;
      EXPECT_EQ(wave.frequency, 44100) << c.name;
      Bytes got(64);
      EXPECT_EQ(WaveRead(&wave, got.data(), got.size()), static_cast<int>(kFourFrames.size())) << c.name;
      got.resize(kFourFrames.size());
      EXPECT_EQ(got, kFourFrames) << c.name;
      EXPECT_EQ(WaveRead(&wave, got.data(), got.size()), 0) << c.name;
      EXPECT_EQ(WaveClose(&wave), 0) << c.name;
    } else {
      EXPECT_EQ(result, c.expected) << c.name;
      // OpenRead closes the file on every failing path, including a failure found after the header
      // parse.
      EXPECT_FALSE(wave.file.IsOpen()) << c.name;
    }
    EXPECT_STREQ(WaveErrorText(), c.text) << c.name;

    // The memory parser decides the same way.
    WaveFile parsed;
    // WaveParseHeader leaves the thread's last error alone, so running it after the text check
    // does not change what that check saw.
    EXPECT_EQ(WaveParseHeader(c.bytes.data(), c.bytes.size(), &parsed), c.expected) << c.name;
  }
}

TEST(WaveFile, MissingFileAndDirectory) {
  WaveFile wave;
  EXPECT_EQ(WaveOpenRead(TempPath("missing.wav").c_str(), &wave), kWaveNotFound);
  EXPECT_STREQ(WaveErrorText(), "File not found");
  // A directory may fail at the open or at the header parse; the test requires only a negative
  // code and a closed file.
  EXPECT_LT(WaveOpenRead(::testing::TempDir().c_str(), &wave), 0);
  EXPECT_FALSE(wave.file.IsOpen());
}

TEST(WaveFile, EveryTruncationIsRefusedWithoutCrash) {
  Bytes full = Riff(Concat({Chunk("fmt ", FormatPayload(1, 1, 22050, 16, 2)), Chunk("LIST", Bytes(5, 1)),
                            Chunk("data", kFourFrames)}));
  size_t headerEnd = full.size() - kFourFrames.size();
  for (size_t n = 0; n <= full.size(); ++n) {
    WaveFile wave;
    int result = WaveParseHeader(full.data(), n, &wave);
    // headerEnd is the offset of the first sample byte. A shorter length cuts a chunk header, the
    // format or the data header and must give a negative code. From headerEnd on, the data size of
    // 16 is kept even when fewer sample bytes remain, because a size past the end is not changed.
    if (n < headerEnd) {
      EXPECT_LT(result, 0) << "length " << n;
    } else {
      EXPECT_EQ(result, 0) << "length " << n;
      EXPECT_EQ(wave.dataStart, static_cast<int32_t>(headerEnd)) << "length " << n;
    }
  }
}

TEST(WaveFile, DataLargerThanFileReadsWhatIsThere) {
  Bytes bytes = SimpleWave(1, 2, 48000, 16, kFourFrames);
  // Bytes 40 to 43 hold the data size in SimpleWave's 44-byte header; with byte 41 at 0x10 and the
  // upper two bytes still zero, the size reads as 4096, while only 16 sample bytes exist.
  bytes[40] = 0x00;
  bytes[41] = 0x10;  // claims 4096 + bytes of data
  std::string path = TempPath("long.wav");
  WriteBytes(path, bytes);
  WaveFile wave;
  ASSERT_GE(WaveOpenRead(path.c_str(), &wave), 0);
  uint8_t buffer[8192];
  EXPECT_EQ(WaveRead(&wave, buffer, sizeof buffer), static_cast<int>(kFourFrames.size()));
  // The first read asks for min(8192, 4096) = 4096 bytes and gets the 16 in the file; the second
  // asks for the other 4080, gets 0, and leaves position at 16.
  EXPECT_EQ(WaveRead(&wave, buffer, sizeof buffer), 0);
  EXPECT_LT(wave.position, wave.dataSize);  // what tells the encoder the file is incomplete
  EXPECT_EQ(WaveClose(&wave), 0);
}

// Recorders that stop before patching the header leave a data size of 0 or
// 0xFFFFFFFF: every whole sample frame up to the end of the file is read.
TEST(WaveFile, UnpatchedDataSizesReadToTheEndOfTheFile) {
  // 176400 samples, 352800 bytes: 88200 whole 4-byte stereo frames.
  const Bytes twoSeconds = SampleBytes(std::vector<int16_t>(2 * 44100 * 2, 1234));
  Bytes fmt = Chunk("fmt ", FormatPayload(1, 2, 44100, 16));
  auto withSize = [&](uint32_t size, const Bytes& after) {
    Bytes b = Riff(Concat({fmt, Chunk("data", after)}));
    for (int i = 0; i < 4; ++i) b[40 + i] = static_cast<uint8_t>(size >> (8 * i));
    return b;
  };
  Bytes oddTail = twoSeconds;
  // This leaves 352803 bytes behind the data header: 352803 / 4 * 4 = 352800, so the three stray
  // bytes are dropped.
  oddTail.insert(oddTail.end(), {9, 9, 9});  // a sample frame cut short
  // Chunks after an empty data chunk make OnlyChunksFollow true, so a size of 0 stands instead of
  // growing to the end of the file.
  Bytes tags = Concat({Chunk("LIST", Bytes(10, 'l')), PaddedChunk("id3 ", Bytes(7, 't'))});
  struct Case {
    const char* name;
    Bytes bytes;
    uint32_t dataSize;
    size_t read;  // fewer than dataSize: the file is incomplete
  } cases[] = {
      {"size 0, 2 s behind", withSize(0, twoSeconds), static_cast<uint32_t>(twoSeconds.size()), twoSeconds.size()},
      {"size 0xFFFFFFFF, 2 s and 3 bytes behind", withSize(0xFFFFFFFFu, oddTail),
       static_cast<uint32_t>(twoSeconds.size()), twoSeconds.size()},
      {"size 0, nothing behind", withSize(0, {}), 0, 0},
      {"size 0, only chunks behind", Concat({withSize(0, {}), tags}), 0, 0},
      {"size 0xFFFFFFFF, nothing behind", withSize(0xFFFFFFFFu, {}), 0xFFFFFFFFu, 0},
  };
  // With nothing behind the header, behind is 0 and both sizes stay as written; 0xFFFFFFFF then
  // reads nothing, and position 0 below dataSize marks the file incomplete. A two-second file
  // takes five reads of 65536 bytes and one of 25120.
  for (const Case& c : cases) {
    std::string path = TempPath("unpatched.wav");
    WriteBytes(path, c.bytes);
    WaveFile wave;
    ASSERT_GE(WaveOpenRead(path.c_str(), &wave), 0) << c.name;
    EXPECT_EQ(wave.dataSize, c.dataSize) << c.name;
    std::vector<uint8_t> buffer(400000);
    size_t total = 0;
    int got;
    while ((got = WaveRead(&wave, buffer.data(), 65536)) > 0) total += static_cast<size_t>(got);
    EXPECT_EQ(got, 0) << c.name;
    EXPECT_EQ(total, c.read) << c.name;
    EXPECT_EQ(wave.position, c.read) << c.name;
    WaveClose(&wave);
    WaveFile parsed;
    ASSERT_EQ(WaveParseHeader(c.bytes.data(), c.bytes.size(), &parsed), 0) << c.name;
    EXPECT_EQ(parsed.dataSize, c.dataSize) << c.name;
  }
}

TEST(WaveFile, ReadStopsAtTheRemainingBytes) {
  std::string path = TempPath("in.wav");
  WriteBytes(path, SimpleWave(1, 1, 32000, 16, kFourFrames));
  WaveFile wave;
  ASSERT_GE(WaveOpenRead(path.c_str(), &wave), 0);
  uint8_t buffer[64];
  EXPECT_EQ(WaveRead(&wave, buffer, 6), 6);
  // The first call moved position to 6, so this one is capped at 16 - 6 = 10 bytes although 64
  // were asked for.
  EXPECT_EQ(WaveRead(&wave, buffer, 64), static_cast<int>(kFourFrames.size()) - 6);
  EXPECT_EQ(0, std::memcmp(buffer, kFourFrames.data() + 6, kFourFrames.size() - 6));
  EXPECT_EQ(wave.position, wave.dataSize);
  EXPECT_EQ(WaveRead(&wave, buffer, 64), 0);
  WaveClose(&wave);
}

TEST(WaveFile, CreateWriteCloseRoundTrip) {
  std::string path = TempPath("out.wav");
  WaveFile out;
  out.channels = 2;
  out.fileBits = 16;
  out.sampleBits = 16;
  out.formatTag = 1;
  out.frequency = 44100;
  ASSERT_GE(WaveCreate(path.c_str(), &out), 0);
  EXPECT_STREQ(WaveErrorText(), "No error");
  ASSERT_EQ(WaveWrite(&out, kFourFrames.data(), 6), 0);
  ASSERT_EQ(WaveWrite(&out, kFourFrames.data() + 6, kFourFrames.size() - 6), 0);
  EXPECT_EQ(out.written, 1);
  // WaveClose patches the RIFF size at offset 4 to 44 + 16 - 8 = 52 and the data size at offset 40
  // to 16, which makes the file equal SimpleWave's image.
  ASSERT_EQ(WaveClose(&out), 0);

  Bytes expected = SimpleWave(1, 2, 44100, 16, kFourFrames);
  EXPECT_EQ(ReadBytes(path), expected);

  WaveFile in;
  ASSERT_GE(WaveOpenRead(path.c_str(), &in), 0);
  EXPECT_EQ(in.dataStart, kWaveHeaderSize);
  EXPECT_EQ(in.dataSize, kFourFrames.size());
  WaveClose(&in);
}

TEST(WaveFile, CreatedFileWithoutWritesIsAnEmptyWave) {
  std::string path = TempPath("empty.wav");
  WaveFile out;
  out.channels = 1;
  out.fileBits = out.sampleBits = 16;
  out.formatTag = 1;
  out.frequency = 22050;
  ASSERT_GE(WaveCreate(path.c_str(), &out), 0);
  // written stays 0, so WaveClose patches nothing; the placeholders already fit an empty file:
  // RIFF size 36 = 44 - 8 and data size 0.
  ASSERT_EQ(WaveClose(&out), 0);
  EXPECT_EQ(ReadBytes(path), SimpleWave(1, 1, 22050, 16, {}));
  WaveFile in;
  ASSERT_GE(WaveOpenRead(path.c_str(), &in), 0);
  uint8_t buffer[4];
  // A data size of 0 with nothing behind the header is kept, so the first read returns 0.
  EXPECT_EQ(WaveRead(&in, buffer, sizeof buffer), 0);
  WaveClose(&in);
}

TEST(WaveFile, CreateFailures) {
  WaveFile out;
  out.channels = 3;
  out.frequency = 44100;
  // The channel check runs before the open, so no file is created; fileBits is left unset because
  // WaveCreate writes 16 bits without reading it.
  EXPECT_EQ(WaveCreate(TempPath("three.wav").c_str(), &out), kWaveBadChannels);
  EXPECT_STREQ(WaveErrorText(), "Unsupported number of channels");
  out.channels = 2;
  std::string noFolder = TempPath("no-such-folder") + "/x.wav";
  EXPECT_EQ(WaveCreate(noFolder.c_str(), &out), kWaveCannotCreate);
  EXPECT_STREQ(WaveErrorText(), "Cannot create file");
  EXPECT_FALSE(out.file.IsOpen());
}

TEST(WaveFile, EveryCodeHasItsText) {
  const char* texts[] = {"No error", "File not found", "Cannot create file", "File corrupted",
                         "Error during file writing", "Error during file seeking", "Error during file closing",
                         "Error during allocating memory", "Not a WAVE file", "Not a RIFF WAVE file",
                         "No data in file", "Unsupported format", "Unsupported bits per sample",
                         "Unsupported number of channels"};
  // Code -i indexes kTexts[i]; -14 is minus the table's 14 entries and 1 is positive, so both fall
  // outside the table and give "Unknown error".
  for (int i = 0; i < 14; ++i) EXPECT_STREQ(WaveCodeText(-i), texts[i]) << "code " << -i;
  EXPECT_STREQ(WaveCodeText(-14), "Unknown error");
  EXPECT_STREQ(WaveCodeText(1), "Unknown error");
}

}  // namespace
