// Layer III frames built by hand: the bit reservoir after a reset, the PCM
// handed out per frame, silent granules, and damaged side information and
// main data that must decode without leaving the decoder's buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "mpegdec/mpeg_decoder.h"
#include "mpegdec/test_streams.h"

namespace {

using mpegdec_test::BitWriter;

struct FrameSpec {
  int id = 1;             // 1: 44.1 kHz at 128 kbit/s (417 bytes); 0: 24 kHz at 64 kbit/s (192 bytes)
  int mode = 3;
  int mainDataBegin = 0;
  int part2_3_length = 0;
  int bigValues = 0;
  int globalGain = 0;
};

int Channels(const FrameSpec& s) { return s.mode == 3 ? 1 : 2; }

// A frame whose granules all carry the same side information; the main data is
// zero bytes.
std::vector<uint8_t> MakeFrame(const FrameSpec& s) {
  BitWriter w;
  w.Put(0xFFF, 12);
  w.Put(static_cast<uint32_t>(s.id), 1);
  w.Put(1, 2);  // Layer III
  w.Put(1, 1);  // no CRC
  w.Put(s.id ? 9 : 8, 4);
  w.Put(s.id ? 0 : 1, 2);
  w.Put(0, 2);
  w.Put(static_cast<uint32_t>(s.mode), 2);
  w.Put(0, 2);
  w.Put(0, 4);
  int channels = Channels(s);
  w.Put(static_cast<uint32_t>(s.mainDataBegin), s.id ? 9 : 8);
  w.Put(0, s.id ? (channels == 1 ? 5 : 3) : (channels == 1 ? 1 : 2));
  if (s.id) w.Put(0, 4 * channels);
  for (int gr = 0; gr < (s.id ? 2 : 1); ++gr) {
    for (int ch = 0; ch < channels; ++ch) {
      w.Put(static_cast<uint32_t>(s.part2_3_length), 12);
      w.Put(static_cast<uint32_t>(s.bigValues), 9);
      w.Put(static_cast<uint32_t>(s.globalGain), 8);
      w.Put(0, s.id ? 4 : 9);
      w.Put(0, 1);
      w.Put(1, 15);  // table 0, 0, 1
      w.Put(0, 7);
      if (s.id) w.Put(0, 1);
      w.Put(0, 2);
    }
  }
  w.PadTo(s.id ? 417 : 192);
  return w.bytes;
}

int Decode(const std::vector<uint8_t>& frame, int* written) {
  static int16_t pcm[kMpegMaxPcmSamples];
  return MpegDecodeFrame(frame.data(), frame.size(), pcm, 0, 9, 0, written);
}

class Layer3Decode : public ::testing::Test {
 protected:
  void SetUp() override {
    MpegDecoderInit();
    MpegDecoderResetPlayer(9);
    MpegDecoderResetSource(0, 9);
  }
};

TEST_F(Layer3Decode, PcmPerFrame) {
  struct {
    int id, mode, samples;
  } const cases[] = {{1, 3, 1152}, {1, 0, 2304}, {1, 1, 2304}, {0, 3, 576}, {0, 2, 1152}};
  for (const auto& c : cases) {
    SetUp();
    FrameSpec s;
    s.id = c.id;
    s.mode = c.mode;
    int written = -1;
    ASSERT_EQ(Decode(MakeFrame(s), &written), 0);
    EXPECT_EQ(written, c.samples) << c.id << " " << c.mode;
  }
}

TEST_F(Layer3Decode, ReservoirAfterAResetBanksUntilTheBackPointerIsCovered) {
  // Main data of these frames: 417 - 4 - 17 = 396 bytes.
  FrameSpec s;
  s.mainDataBegin = 500;
  int written = -1;
  ASSERT_EQ(Decode(MakeFrame(s), &written), 0);
  EXPECT_EQ(written, 0);  // 396 banked
  s.mainDataBegin = 400;
  ASSERT_EQ(Decode(MakeFrame(s), &written), 0);
  EXPECT_EQ(written, 0);  // 400 > 396: 792 banked
  s.mainDataBegin = 511;
  ASSERT_EQ(Decode(MakeFrame(s), &written), 0);
  EXPECT_EQ(written, 1152);  // 511 <= 792: decoded
  s.mainDataBegin = 511;
  ASSERT_EQ(Decode(MakeFrame(s), &written), 0);
  EXPECT_EQ(written, 1152);

  SetUp();
  s.mainDataBegin = 0;
  ASSERT_EQ(Decode(MakeFrame(s), &written), 0);
  EXPECT_EQ(written, 1152);  // decodes at once
}

TEST_F(Layer3Decode, SilentGranulesGiveSilence) {
  FrameSpec s;
  s.mode = 0;
  static int16_t pcm[kMpegMaxPcmSamples];
  int written = 0;
  ASSERT_EQ(MpegDecodeFrame(MakeFrame(s).data(), 417, pcm, 0, 9, 0, &written), 0);
  ASSERT_EQ(written, 2304);
  for (int i = 0; i < written; ++i) ASSERT_EQ(pcm[i], 0) << i;
}

TEST_F(Layer3Decode, DamagedFramesStayInsideTheDecoder) {
  // Random side information and main data on every layout: big_values above
  // 288, part2_3_length past the frame, unused table selects, any
  // scalefac_compress. Run under the sanitizers this checks every access.
  std::mt19937 rng(11);
  for (int id = 0; id < 2; ++id) {
    for (int mode = 0; mode < 4; ++mode) {
      SetUp();
      FrameSpec s;
      s.id = id;
      s.mode = mode;
      for (int n = 0; n < 60; ++n) {
        std::vector<uint8_t> frame = MakeFrame(s);
        for (size_t i = 4; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(rng());
        if (n % 3 == 0) frame[3] = static_cast<uint8_t>((mode << 6) | (rng() & 0x30));
        int written = -1;
        ASSERT_EQ(Decode(frame, &written), 0);
        EXPECT_TRUE(written == 0 || written == (id ? 1152 : 576) * Channels(s));
      }
    }
  }
}

// Side information of one granule and channel, long blocks, table 1 in
// region 0 (ID 1).
void PutGranule(BitWriter* w, int part2_3_length, int bigValues, int scalefacCompress) {
  w->Put(static_cast<uint32_t>(part2_3_length), 12);
  w->Put(static_cast<uint32_t>(bigValues), 9);
  w->Put(210, 8);
  w->Put(static_cast<uint32_t>(scalefacCompress), 4);
  w->Put(0, 1);
  w->Put(1, 5);
  w->Put(0, 10);
  w->Put(15, 4);
  w->Put(7, 3);
  w->Put(0, 3);
}

TEST_F(Layer3Decode, EmptyGranuleKeepsTheScalefactorsSharedThroughScfsi) {
  // Joint stereo with intensity, 44.1 kHz, 128 kbit/s. The right channel codes
  // intensity position 6 for band 0 in granule 0 and shares its scalefactors
  // with granule 1 (scfsi 1111), where it has no bits at all. In granule 1 the
  // left channel has line 0: position 6 keeps it on the left and leaves the
  // right silent.
  BitWriter w;
  w.Put(0xFFF, 12);
  w.Put(1, 1);
  w.Put(1, 2);
  w.Put(1, 1);
  w.Put(9, 4);
  w.Put(0, 4);
  w.Put(1, 2);  // joint stereo
  w.Put(1, 2);  // intensity on, mid/side off
  w.Put(0, 4);
  w.Put(0, 9);  // main_data_begin
  w.Put(0, 3);
  w.Put(0, 4);   // scfsi, left
  w.Put(15, 4);  // scfsi, right
  PutGranule(&w, 0, 0, 0);
  PutGranule(&w, 33, 0, 4);  // slen1 3, slen2 0: bands 0 to 10 with 3 bits
  PutGranule(&w, 3, 1, 0);
  PutGranule(&w, 0, 0, 4);
  ASSERT_EQ(w.bytes.size(), 36u);
  w.Put(6, 3);  // granule 0, right: band 0 position 6, bands 1 to 10 zero
  w.Put(0, 30);
  w.Put(0b01, 2);  // granule 1, left: (1, 0)
  w.Put(0, 1);
  w.PadTo(417);
  static int16_t pcm[kMpegMaxPcmSamples];
  int written = 0;
  ASSERT_EQ(MpegDecodeFrame(w.bytes.data(), w.bytes.size(), pcm, 0, 9, 0, &written), 0);
  ASSERT_EQ(written, 2304);
  int leftPeak = 0;
  for (int i = 0; i < 1152; ++i) {
    leftPeak = std::max(leftPeak, std::abs(static_cast<int>(pcm[2 * i])));
    ASSERT_EQ(pcm[2 * i + 1], 0) << i;
  }
  EXPECT_GT(leftPeak, 1000);
}

}  // namespace
