// MpegDecodeFrame with hand-made frames: result codes and what they leave
// untouched, the header search inside the buffer, Layer II quantisation classes,
// scalefactor selection, table choice, gain, pcmOut null, mixing players.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "mpegdec/decoder_state.h"
#include "mpegdec/layer2_tables.h"
#include "mpegdec/mpeg_decoder.h"
#include "mpegdec/test_streams.h"

namespace {

using namespace mpegdec;
using namespace mpegdec_test;

// Header of an MPEG-1 (id 1) or MPEG-2 (id 0) Layer II frame, no padding.
void PutHeader(BitWriter* w, int id, int bitrateIndex, int samplingFrequency, int mode,
               int modeExtension = 0, int protectionBit = 1) {
  // 12-bit sync of ones, then the id bit and layer code 2, which the decoder reads as Layer II.
  w->Put(0xFFF, 12);
  w->Put(static_cast<uint32_t>(id), 1);
  w->Put(2, 2);
  w->Put(static_cast<uint32_t>(protectionBit), 1);
  w->Put(static_cast<uint32_t>(bitrateIndex), 4);
  w->Put(static_cast<uint32_t>(samplingFrequency), 2);
  // Padding and private bit, both 0, so the frame length has no padding byte.
  w->Put(0, 2);
  w->Put(static_cast<uint32_t>(mode), 2);
  w->Put(static_cast<uint32_t>(modeExtension), 2);
  w->Put(0, 4);
}

// MPEG-1, 44.1 kHz, 64 kbit/s, single channel (table 3-B.2a, 27 subbands, 208
// bytes): subband 0 gets allocation code alloc and the given selection
// information and scalefactor indices; samples() writes the 12 granules of it.
template <typename Samples>
std::vector<uint8_t> MonoFrame(int alloc, int scfsi, std::vector<int> scalefactors, Samples samples) {
  BitWriter w;
  // id 1, bitrate index 4, frequency 0 and mode 3: the single-channel 64 kbit/s, 44.1 kHz case
  // described above.
  PutHeader(&w, 1, 4, 0, 3);
  // Subband 0's allocation is written as 4 bits; subbands 1 to 26 get zero codes of each row's own
  // nbal width.
  w.Put(static_cast<uint32_t>(alloc), 4);
  for (int sb = 1; sb < 27; ++sb) w.Put(0, kAllocation2a.rows[sb]->nbal);
  // A single selection field and its scalefactors, since only subband 0 is allocated.
  w.Put(static_cast<uint32_t>(scfsi), 2);
  for (int index : scalefactors) w.Put(static_cast<uint32_t>(index), 6);
  // 12 granules of 3 samples each give the 36 samples per subband that land in the mix.
  for (int gr = 0; gr < 12; ++gr) samples(&w, gr);
  w.PadTo(208);
  return w.bytes;
}

std::vector<uint8_t> QuietMonoFrame() {
  // Allocation 2 with one scalefactor (index 9) and samples cycling through 0 to 6, so the frame
  // is not silent.
  return MonoFrame(2, 2, {9}, [](BitWriter* w, int gr) {
    for (int k = 0; k < 3; ++k) w->Put(static_cast<uint32_t>((gr + k) % 7), 3);
  });
}

// Decodes with pcmOut null, to look at the mix.
int DecodeToMix(const std::vector<uint8_t>& frame, int gain = 0) {
  // Source 0, player 0; no sample count is asked for.
  return MpegDecodeFrame(frame.data(), frame.size(), nullptr, 0, 0, gain);
}

class DecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts with the tables built and player 0 and slot (0, 0) reset, so state from
    // earlier tests does not carry over.
    MpegDecoderInit();
    MpegDecoderResetPlayer(0);
    MpegDecoderResetSource(0, 0);
  }
};

// The header reader that the converter's probe and decode driver use: the
// standard tables by version and layer, the lower extension at half the MPEG-2
// frequencies, and no frame size where none is defined.
TEST(MpegFrameHeaderTest, ReadsTheStandardTables) {
  struct Case {
    const char* name;
    uint8_t bytes[4];
    bool sync;
    int version, layer, kbps, hz, padding, mode, frameBytes;
  };
  const Case cases[] = {
      {"MPEG-1 Layer II 384 kbit/s 32 kHz padded", {0xFF, 0xFD, 0xEA, 0x00}, true, 3, 2, 384, 32000, 1, 0, 1729},
      {"MPEG-1 Layer III 128 kbit/s 44.1 kHz joint", {0xFF, 0xFB, 0x90, 0x40}, true, 3, 3, 128, 44100, 0, 1, 417},
      {"MPEG-2 Layer II 64 kbit/s 22.05 kHz mono", {0xFF, 0xF5, 0x80, 0xC0}, true, 2, 2, 64, 22050, 0, 3, 417},
      {"MPEG-2 Layer III 64 kbit/s 22.05 kHz", {0xFF, 0xF3, 0x80, 0x00}, true, 2, 3, 64, 22050, 0, 0, 208},
      {"lower extension Layer III 8 kbit/s 8 kHz", {0xFF, 0xE3, 0x18, 0xC0}, true, 0, 3, 8, 8000, 0, 3, 72},
      {"reserved version reads as MPEG-1", {0xFF, 0xEB, 0x90, 0x00}, true, 1, 3, 128, 44100, 0, 0, 417},
      {"Layer I has no size here", {0xFF, 0xFF, 0x90, 0x00}, true, 3, 1, 288, 44100, 0, 0, 0},
      {"free format", {0xFF, 0xFD, 0x00, 0x00}, true, 3, 2, 0, 44100, 0, 0, 0},
      {"forbidden bitrate", {0xFF, 0xFD, 0xF0, 0x00}, true, 3, 2, 0, 44100, 0, 0, 0},
      {"reserved frequency", {0xFF, 0xFD, 0x9C, 0x00}, true, 3, 2, 160, 0, 0, 0, 0},
      {"reserved layer", {0xFF, 0xF9, 0x90, 0x00}, true, 3, 0, 0, 44100, 0, 0, 0},
      {"no sync", {0xFF, 0xDF, 0x90, 0x00}, false, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MpegFrameFacts f;
    // A value no case expects, so a reader that left version untouched would fail even in the
    // no-sync case, which expects 0.
    f.version = 9;
    EXPECT_EQ(MpegReadFrameHeader(c.bytes, &f), c.sync);
    EXPECT_EQ(f.version, c.version);
    EXPECT_EQ(f.layer, c.layer);
    EXPECT_EQ(f.bitrateKbps, c.kbps);
    EXPECT_EQ(f.frequencyHz, c.hz);
    EXPECT_EQ(f.padding, c.padding);
    EXPECT_EQ(f.mode, c.mode);
    EXPECT_EQ(f.frameBytes, c.frameBytes);
    // The decoder's own length: the 12-bit sync only, Layer II and III.
    bool decoded = c.sync && (c.version == 3 || c.version == 2) && c.layer != 1;
    EXPECT_EQ(MpegFrameLength(c.bytes), decoded ? c.frameBytes : 0);
  }
}

TEST_F(DecoderTest, RefusedFramesWriteNothingAndChangeNothing) {
  struct Case {
    const char* name;
    uint8_t header[4];
    int code;
  };
  const Case cases[] = {
      {"MPEG 2.5 sync", {0xFF, 0xE5, 0x80, 0xC0}, kMpegUnsupportedVersion},
      {"Layer I, MPEG-1 with CRC", {0xFF, 0xFE, 0x80, 0xC0}, kMpegLayerOne},
      {"Layer I, MPEG-2", {0xFF, 0xF7, 0x80, 0xC0}, kMpegLayerOne},
      {"free format", {0xFF, 0xFD, 0x00, 0xC0}, kMpegFreeFormat},
      {"no sync at all", {0x12, 0x34, 0x56, 0x78}, kMpegNoFrame},
  };
  std::vector<uint8_t> good = QuietMonoFrame();
  std::vector<int16_t> alone(kMpegMaxPcmSamples), after(kMpegMaxPcmSamples);
  MpegDecoderResetPlayer(0);
  MpegDecoderResetSource(0, 0);
  // Reference PCM of the good frame decoded straight after a reset.
  ASSERT_EQ(MpegDecodeFrame(good.data(), good.size(), alone.data(), 0, 0, 0), 0);
  for (const Case& c : cases) {
    std::vector<uint8_t> bad(c.header, c.header + 4);
    // The header is followed by zero bytes, up to 700 bytes in total.
    bad.resize(700, 0);
    MpegDecoderResetPlayer(0);
    MpegDecoderResetSource(0, 0);
    // 0x5A5A fill shows any sample the refused call writes.
    std::vector<int16_t> pcm(kMpegMaxPcmSamples, 0x5A5A);
    int samples = -1;
    EXPECT_EQ(MpegDecodeFrame(bad.data(), bad.size(), pcm.data(), 0, 0, 0, &samples), c.code) << c.name;
    EXPECT_EQ(samples, 0) << c.name;
    for (int16_t s : pcm) ASSERT_EQ(s, 0x5A5A) << c.name;
    // The good frame must decode exactly as it did alone, so the refused frame left no state
    // behind.
    ASSERT_EQ(MpegDecodeFrame(good.data(), good.size(), after.data(), 0, 0, 0, &samples), 0) << c.name;
    EXPECT_EQ(samples, 1152) << c.name;
    EXPECT_EQ(after, alone) << c.name;
  }
}

TEST_F(DecoderTest, HeaderSearchStaysInsideTheBuffer) {
  std::vector<uint8_t> good = QuietMonoFrame();
  std::vector<int16_t> pcm(kMpegMaxPcmSamples);
  int samples = 0;
  // Runs of 0xFF are not a header; the search finds the frame behind them.
  std::vector<uint8_t> shifted = {0xFF, 0xFF, 0xFF};
  shifted.insert(shifted.end(), good.begin(), good.end());
  EXPECT_EQ(MpegDecodeFrame(shifted.data(), shifted.size(), pcm.data(), 0, 0, 0, &samples), 0);
  EXPECT_EQ(samples, 1152);
  // A frame cut short, a buffer shorter than a header, and no sync at all.
  EXPECT_EQ(MpegDecodeFrame(good.data(), good.size() - 1, pcm.data(), 0, 0, 0, &samples), kMpegNoFrame);
  // Three bytes cannot hold a 4-byte header.
  EXPECT_EQ(MpegDecodeFrame(good.data(), 3, pcm.data(), 0, 0, 0, &samples), kMpegNoFrame);
  std::vector<uint8_t> ones(64, 0xFF);
  EXPECT_EQ(MpegDecodeFrame(ones.data(), ones.size(), pcm.data(), 0, 0, 0, &samples), kMpegNoFrame);
  EXPECT_EQ(samples, 0);
  // Source 4 and player 10 are one past kSources and kPlayers.
  EXPECT_EQ(MpegDecodeFrame(good.data(), good.size(), pcm.data(), 4, 0, 0), kMpegNoFrame);
  EXPECT_EQ(MpegDecodeFrame(good.data(), good.size(), pcm.data(), 0, 10, 0), kMpegNoFrame);
}

TEST_F(DecoderTest, ScalefactorSelectionInformation) {
  // Allocation code 2 of subband 0 is 7 levels; sample 6 requantises to 6/7.
  struct Case {
    int scfsi;
    std::vector<int> written;
    float parts[3];
  };
  const Case cases[] = {
      {0, {0, 3, 6}, {2.0f, 1.0f, 0.5f}},
      {1, {0, 6}, {2.0f, 2.0f, 0.5f}},
      {2, {3}, {1.0f, 1.0f, 1.0f}},
      {3, {0, 6}, {2.0f, 0.5f, 0.5f}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> frame = MonoFrame(2, c.scfsi, c.written, [](BitWriter* w, int) {
      for (int k = 0; k < 3; ++k) w->Put(6, 3);
    });
    ASSERT_EQ(DecodeToMix(frame), 0);
    for (int n = 0; n < 36; ++n) {
      // Example: scfsi 3, sample 20 is third 1, expecting 6/7 * 0.5, about 0.4286.
      EXPECT_NEAR(gDecoder.mix[0][0][n], 6.0f / 7.0f * c.parts[n / 12], 1e-6)
          << "scfsi " << c.scfsi << " sample " << n;
    }
  }
}

TEST_F(DecoderTest, GroupedCodesSplitLeastSignificantFirst) {
  // Code 1 of subband 0 is 3 levels, grouped in 5 bits: 5 = 2 + 1 * 3 + 0 * 9.
  std::vector<uint8_t> frame = MonoFrame(1, 2, {3}, [](BitWriter* w, int) { w->Put(5, 5); });
  ASSERT_EQ(DecodeToMix(frame), 0);
  const float expected[3] = {2.0f / 3.0f, 0.0f, -2.0f / 3.0f};
  for (int n = 0; n < 36; ++n) EXPECT_NEAR(gDecoder.mix[0][0][n], expected[n % 3], 1e-6) << n;
}

TEST_F(DecoderTest, NarrowTableDecodes127Levels) {
  // 64 kbit/s stereo at 44.1 kHz is 32 per channel: table 3-B.2c, 8 subbands.
  BitWriter w;
  // Mode 0, two channels: subbands 0 and 1 take 4 allocation bits, the rest 3, and only subband 2
  // of channel 0 gets code 7.
  PutHeader(&w, 1, 4, 0, 0);
  for (int sb = 0; sb < 8; ++sb) {
    for (int ch = 0; ch < 2; ++ch) w.Put(sb == 2 && ch == 0 ? 7 : 0, sb < 2 ? 4 : 3);
  }
  w.Put(2, 2);
  w.Put(3, 6);  // scalefactor 1.0
  // 36 samples of 7 bits, values 0, 3, ..., 105.
  for (int n = 0; n < 36; ++n) w.Put(static_cast<uint32_t>(n * 3), 7);
  w.PadTo(208);
  ASSERT_EQ(DecodeToMix(w.bytes), 0);
  for (int n = 0; n < 36; ++n) {
    // Example n 1: sample 3 gives 1.00787 * (6/128 - 1 + 1/64), about -0.9449.
    float expected = static_cast<float>(1.00787401575 * (2.0 * n * 3 / 128.0 - 1.0 + 1.0 / 64));
    EXPECT_NEAR(gDecoder.mix[0][2][n], expected, 1e-6) << n;
    // The other channel and the next subband must stay silent.
    EXPECT_EQ(gDecoder.mix[1][2][n], 0.0f);
    EXPECT_EQ(gDecoder.mix[0][3][n], 0.0f);
  }
}

TEST_F(DecoderTest, AllocationTableChoice) {
  struct Case {
    int id, samplingFrequency, bitrate, channels;
    const AllocationTable* table;
  };
  const Case cases[] = {
      {1, 0, 64, 1, &kAllocation2a},  {1, 0, 64, 2, &kAllocation2c},
      {1, 2, 64, 2, &kAllocation2d},  {1, 0, 192, 2, &kAllocation2b},
      {1, 1, 192, 2, &kAllocation2a}, {1, 2, 384, 2, &kAllocation2b},
      {1, 1, 48, 1, &kAllocation2c},  {1, 0, 224, 1, nullptr},
      {1, 0, 80, 2, nullptr},         {1, 0, 32, 2, nullptr},
      {0, 1, 8, 1, &kAllocationLsf},  {0, 2, 160, 2, &kAllocationLsf},
  };
  for (const Case& c : cases) {
    // Tables are chosen by per-channel rate: 64 kbit/s stereo gives 32, 192 stereo gives 96.
    int perChannel = c.bitrate / c.channels;
    EXPECT_EQ(SelectAllocationTable(c.id, c.samplingFrequency, perChannel), c.table)
        << "id " << c.id << " fs " << c.samplingFrequency << " " << c.bitrate << " kbit/s x"
        << c.channels;
  }
  EXPECT_EQ(kAllocation2a.sblimit, 27);
  EXPECT_EQ(kAllocation2b.sblimit, 30);
  EXPECT_EQ(kAllocation2c.sblimit, 8);
  EXPECT_EQ(kAllocation2d.sblimit, 12);
  EXPECT_EQ(kAllocationLsf.sblimit, 30);
}

TEST_F(DecoderTest, SilentFramesStillHandOutAFullFrame) {
  struct Case {
    const char* name;
    int id, bitrateIndex, samplingFrequency, mode, bytes, samples;
    uint8_t payload;  // unlisted bitrates get a busy payload, which must not be decoded
  };
  const Case cases[] = {
      {"no allocation, stereo", 1, 10, 0, 0, 626, 2304, 0},
      {"no allocation, MPEG-2 24 kHz 64 kbit/s", 0, 8, 1, 3, 384, 1152, 0},
      {"16 kbit/s per channel (not listed)", 1, 1, 0, 0, 104, 2304, 0xA5},
      {"224 kbit/s single channel (not listed)", 1, 11, 0, 3, 731, 1152, 0xA5},
  };
  for (const Case& c : cases) {
    BitWriter w;
    PutHeader(&w, c.id, c.bitrateIndex, c.samplingFrequency, c.mode);
    // The length MpegFrameLength reads from the header must match the case before the payload is
    // built.
    ASSERT_EQ(MpegFrameLength(w.bytes.data()), c.bytes) << c.name;
    for (int i = 4; i < c.bytes; ++i) w.bytes.push_back(c.payload);
    w.PadTo(static_cast<size_t>(c.bytes));
    std::vector<int16_t> pcm(kMpegMaxPcmSamples, 0x5A5A);
    int samples = 0;
    MpegDecoderResetPlayer(0);
    ASSERT_EQ(MpegDecodeFrame(w.bytes.data(), w.bytes.size(), pcm.data(), 0, 0, 0, &samples), 0) << c.name;
    EXPECT_EQ(samples, c.samples) << c.name;
    // Every sample of the frame is 0, whether allocation was empty or the bitrate has no table.
    for (int i = 0; i < c.samples; ++i) ASSERT_EQ(pcm[i], 0) << c.name << " sample " << i;
  }
}

TEST_F(DecoderTest, CrcWordIsSkipped) {
  std::vector<uint8_t> plain = QuietMonoFrame();
  std::vector<uint8_t> protectedFrame = plain;
  // With this header layout the protection bit is the lowest bit of byte 1.
  protectedFrame[1] &= 0xFE;  // protection bit 0: a CRC follows
  // Two bytes are inserted behind the header and two cut from the end, so both frames keep the
  // same size.
  protectedFrame.insert(protectedFrame.begin() + 4, {0x12, 0x34});
  protectedFrame.resize(plain.size());
  std::vector<int16_t> a(kMpegMaxPcmSamples), b(kMpegMaxPcmSamples);
  ASSERT_EQ(MpegDecodeFrame(plain.data(), plain.size(), a.data(), 0, 0, 0), 0);
  // Player 0's synthesis is reset so both decodes start from the same filterbank state.
  MpegDecoderResetPlayer(0);
  ASSERT_EQ(MpegDecodeFrame(protectedFrame.data(), protectedFrame.size(), b.data(), 0, 0, 0), 0);
  // Equal PCM shows the two inserted bytes were skipped and not read as audio.
  EXPECT_EQ(a, b);
}

TEST_F(DecoderTest, GainScalesTheMixAndNullOutputWritesNothing) {
  std::vector<uint8_t> frame = MakeRandomLayer2Frame({1, 0, 10, 1, 2, 1, 20}, 5);
  ASSERT_EQ(DecodeToMix(frame, 0), 0);
  static float unity[2][32][36];
  std::memcpy(unity, gDecoder.mix, sizeof unity);
  ASSERT_EQ(DecodeToMix(frame, -60), 0);
  // Gain -60 is -6 dB: 10^(-60/200) = 10^(-0.3).
  const double factor = std::pow(10.0, -0.3);
  int nonZero = 0;
  for (int ch = 0; ch < 2; ++ch) {
    for (int sb = 0; sb < 32; ++sb) {
      for (int n = 0; n < 36; ++n) {
        nonZero += unity[ch][sb][n] != 0.0f;
        EXPECT_NEAR(gDecoder.mix[ch][sb][n], unity[ch][sb][n] * factor, 1e-6);
      }
    }
  }
  // Over 100 non-zero entries, so the scaling check is not met by zeros alone.
  EXPECT_GT(nonZero, 100);
  int samples = -1;
  EXPECT_EQ(MpegDecodeFrame(frame.data(), frame.size(), nullptr, 0, 0, 0, &samples), 0);
  // A null pcmOut still decodes, and the count stays 0.
  EXPECT_EQ(samples, 0);
}

TEST_F(DecoderTest, PlayersDecodingInTurnMatchEachAlone) {
  std::vector<uint8_t> a, b;
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    // Six frames per player, with different settings and seeds for each player.
    std::vector<uint8_t> fa = MakeRandomLayer2Frame({1, 0, 10, 1, 1, 1, 20}, seed);
    std::vector<uint8_t> fb = MakeRandomLayer2Frame({1, 2, 6, 3, 0, 0, 20}, seed + 100);
    a.insert(a.end(), fa.begin(), fa.end());
    b.insert(b.end(), fb.begin(), fb.end());
  }
  std::vector<int16_t> aloneA, aloneB;
  ASSERT_EQ(DecodeAll(a, 1, &aloneA), 6);
  ASSERT_EQ(DecodeAll(b, 2, &aloneB), 6);

  // Both players and their source-0 slots are reset before the interleaved run.
  MpegDecoderResetPlayer(1);
  MpegDecoderResetSource(0, 1);
  MpegDecoderResetPlayer(2);
  MpegDecoderResetSource(0, 2);
  std::vector<int16_t> turnA, turnB;
  int16_t block[kMpegMaxPcmSamples];
  size_t pa = 0, pb = 0;
  // One frame of each player in turn until both streams are used up.
  while (pa < a.size() || pb < b.size()) {
    for (int player : {1, 2}) {
      std::vector<uint8_t>& data = player == 1 ? a : b;
      size_t& pos = player == 1 ? pa : pb;
      if (pos >= data.size()) continue;
      // Each call gets exactly one frame, its length read from its own header.
      int length = MpegFrameLength(&data[pos]);
      int samples = 0;
      ASSERT_EQ(MpegDecodeFrame(&data[pos], static_cast<size_t>(length), block, 0, player, 0, &samples), 0);
      (player == 1 ? turnA : turnB).insert((player == 1 ? turnA : turnB).end(), block, block + samples);
      pos += static_cast<size_t>(length);
    }
  }
  // Equal PCM shows the two players' state does not leak between them in the shared decoder.
  EXPECT_EQ(turnA, aloneA);
  EXPECT_EQ(turnB, aloneB);
}

}  // namespace
