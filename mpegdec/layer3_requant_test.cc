// Requantisation and stereo processing of one granule.
#include "mpegdec/layer3_requant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "mpegdec/layer3.h"

namespace mpegdec {
namespace {

constexpr int k44 = 3;  // band table of ID 1, 44.1 kHz
constexpr int k22 = 0;  // band table of ID 0, 22.05 kHz

class Layer3Requant : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Layer3BuildTables(); }
  void SetUp() override {
    std::memset(ch, 0, sizeof ch);
    g[0] = GranuleInfo{};
    g[0].global_gain = 210;
    g[1] = g[0];
  }
  L3Channel ch[2];
  GranuleInfo g[2];
};

TEST_F(Layer3Requant, GlobalGain210GivesThePowerTable) {
  const int32_t values[] = {1, -2, 15, 8206, -8206};
  for (int i = 0; i < 5; ++i) ch[0].q[i] = values[i];
  ch[0].nonZero = 5;
  Requantise(g[0], k44, &ch[0]);
  for (int i = 0; i < 5; ++i) {
    float want = std::pow(static_cast<float>(std::abs(values[i])), 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(ch[0].xr[i], values[i] < 0 ? -want : want) << i;
  }
  EXPECT_EQ(ch[0].subbandLimit, 32);
}

TEST_F(Layer3Requant, ExponentSteps) {
  struct {
    int globalGain, scalefactor, scale, preflagBand;
    double factor;
  } const cases[] = {
      {214, 0, 0, 0, 2.0},                       // +4 quarter steps
      {210, 1, 0, 0, std::pow(2.0, -0.5)},       // scalefactor 1
      {210, 1, 1, 0, 0.5},                       // scalefac_scale doubles it
      {83, 0, 0, 0, std::pow(2.0, -31.75)},      // E = -127
      {82, 0, 0, 0, 0.0},                        // E = -128: silence
  };
  for (const auto& c : cases) {
    SetUp();
    g[0].global_gain = c.globalGain;
    g[0].scalefac_scale = c.scale;
    ch[0].sf.l[0] = c.scalefactor;
    ch[0].q[0] = 1;
    ch[0].nonZero = 1;
    Requantise(g[0], k44, &ch[0]);
    EXPECT_FLOAT_EQ(ch[0].xr[0], static_cast<float>(c.factor)) << c.globalGain << " " << c.scalefactor;
  }
  // Pre-emphasis: band 15 adds 2 to its scalefactor.
  SetUp();
  g[0].preflag = 1;
  ch[0].q[kL3Bands[k44].longStart[15]] = 1;
  ch[0].nonZero = 576;
  Requantise(g[0], k44, &ch[0]);
  EXPECT_FLOAT_EQ(ch[0].xr[kL3Bands[k44].longStart[15]], 0.5f);
}

TEST_F(Layer3Requant, ShortBlocksAreStoredBySubbandWindowAndLine) {
  g[0].window_switching_flag = 1;
  g[0].block_type = 2;
  g[0].subblock_gain[1] = 1;  // window 1 at 2^-2
  // Short band 1 (lines 4 to 7), window 1: bitstream positions 12 + 4 + j.
  for (int j = 0; j < 4; ++j) ch[0].q[3 * 4 + 4 + j] = 1;
  ch[0].nonZero = 576;
  Requantise(g[0], k44, &ch[0]);
  for (int j = 0; j < 4; ++j) {
    int line = 4 + j;
    int stored = 18 * (line / 6) + 6 * 1 + line % 6;
    EXPECT_FLOAT_EQ(ch[0].xr[stored], 0.25f) << j;
  }
}

TEST_F(Layer3Requant, MidSide) {
  ch[0].q[0] = 2;
  ch[1].q[0] = 1;
  ch[0].nonZero = ch[1].nonZero = 2;
  JointStereo(g, 1, k44, 2, ch);
  float m = std::pow(2.0f, 4.0f / 3.0f), s = 1.0f;
  EXPECT_FLOAT_EQ(ch[0].xr[0], (m + s) / std::sqrt(2.0f));
  EXPECT_FLOAT_EQ(ch[1].xr[0], (m - s) / std::sqrt(2.0f));
  EXPECT_EQ(ch[0].subbandLimit, 2);
}

TEST_F(Layer3Requant, Mpeg1IntensityPositions) {
  // Right channel silent: the whole spectrum is the intensity region. Band 3
  // carries x = 1 on the left.
  const int line = kL3Bands[k44].longStart[3];
  struct {
    int p;
    bool midSide;
    float left, right;
  } const cases[] = {
      {0, false, 0.0f, 1.0f},
      {6, false, 1.0f, 0.0f},
      {3, false, 0.5f, 0.5f},
      {7, false, 1.0f, 0.0f},                                  // illegal: plain stereo
      {7, true, 1.0f / std::sqrt(2.0f), 1.0f / std::sqrt(2.0f)},  // illegal: mid/side
  };
  for (const auto& c : cases) {
    SetUp();
    ch[0].q[line] = 1;
    ch[0].nonZero = line + 2;
    ch[1].sf.l[3] = c.p;
    JointStereo(g, 1, k44, c.midSide ? 3 : 1, ch);
    EXPECT_NEAR(ch[0].xr[line], c.left, 1e-6) << c.p;
    EXPECT_NEAR(ch[1].xr[line], c.right, 1e-6) << c.p;
  }
}

TEST_F(Layer3Requant, IntensityStartsAboveTheRightChannelsLastBand) {
  // Right has a line in band 2: bands 0 to 2 stay stereo, band 3 is intensity.
  const L3BandTable& b = kL3Bands[k44];
  ch[0].q[b.longStart[2]] = 1;
  ch[0].q[b.longStart[3]] = 1;
  ch[1].q[b.longStart[2] + 1] = 1;
  ch[0].nonZero = ch[1].nonZero = b.longStart[3] + 2;
  ch[1].sf.l[2] = 0;  // would silence the left if band 2 were intensity
  ch[1].sf.l[3] = 0;
  JointStereo(g, 1, k44, 1, ch);
  EXPECT_FLOAT_EQ(ch[0].xr[b.longStart[2]], 1.0f);
  EXPECT_FLOAT_EQ(ch[1].xr[b.longStart[2] + 1], 1.0f);
  EXPECT_FLOAT_EQ(ch[0].xr[b.longStart[3]], 0.0f);
  EXPECT_FLOAT_EQ(ch[1].xr[b.longStart[3]], 1.0f);
}

TEST_F(Layer3Requant, Mpeg2IntensityPositions) {
  const int line = kL3Bands[k22].longStart[4];
  const float io0 = std::pow(2.0f, -0.25f);
  struct {
    int p, scale;
    float left, right;
  } const cases[] = {
      {0, 0, 1.0f, 1.0f},
      {2, 0, 1.0f, io0},
      {3, 0, io0 * io0, 1.0f},
      {3, 1, 0.5f, 1.0f},
      {15, 0, 0.25f, 1.0f},  // io^8, the largest factor; legal even where 15 fills its field
      {14, 1, 1.0f, std::pow(2.0f, -3.5f)},
      {16, 0, 1.0f, 0.0f},  // 16 and above are illegal: stereo
      {31, 1, 1.0f, 0.0f},
  };
  for (const auto& c : cases) {
    SetUp();
    ch[0].q[line] = 1;
    ch[0].nonZero = line + 2;
    ch[1].sf.l[4] = c.p;
    ch[1].sf.intensityScale = c.scale;
    JointStereo(g, 0, k22, 1, ch);
    EXPECT_NEAR(ch[0].xr[line], c.left, 1e-6) << c.p;
    EXPECT_NEAR(ch[1].xr[line], c.right, 1e-6) << c.p;
  }
}

// Bitstream position of line j of short band b, window w.
int ShortPosition(int table, int b, int w, int j) {
  const int16_t* s = kL3Bands[table].shortStart;
  return 3 * s[b] + w * (s[b + 1] - s[b]) + j;
}
// Where that line is stored: 18 * subband + 6 * window + line within it.
int ShortStored(int table, int b, int w, int j) {
  int line = kL3Bands[table].shortStart[b] + j;
  return 18 * (line / 6) + 6 * w + line % 6;
}

TEST_F(Layer3Requant, IntensityBoundIsTakenPerShortWindow) {
  // The right channel has a line in band 5 of window 0 only: window 0 is
  // stereo up to band 5, windows 1 and 2 are intensity from band 0. Band 3
  // carries x = 1 on the left in windows 0 and 1; its position is 0.
  struct {
    int id, table;
    float intensityLeft, intensityRight;  // position 0 of the ID
  } const cases[] = {{1, k44, 0.0f, 1.0f}, {0, k22, 1.0f, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    SetUp();
    for (GranuleInfo& gi : g) {
      gi.window_switching_flag = 1;
      gi.block_type = 2;
    }
    ch[0].q[ShortPosition(c.table, 3, 0, 0)] = 1;
    ch[0].q[ShortPosition(c.table, 3, 1, 0)] = 1;
    ch[0].nonZero = ShortPosition(c.table, 3, 1, 0) + 2;
    ch[1].q[ShortPosition(c.table, 5, 0, 0)] = 1;
    ch[1].nonZero = ShortPosition(c.table, 5, 0, 0) + 2;
    JointStereo(g, c.id, c.table, 1, ch);
    EXPECT_FLOAT_EQ(ch[0].xr[ShortStored(c.table, 3, 0, 0)], 1.0f);  // window 0: stereo
    EXPECT_FLOAT_EQ(ch[1].xr[ShortStored(c.table, 3, 0, 0)], 0.0f);
    EXPECT_FLOAT_EQ(ch[0].xr[ShortStored(c.table, 3, 1, 0)], c.intensityLeft);  // window 1: intensity
    EXPECT_FLOAT_EQ(ch[1].xr[ShortStored(c.table, 3, 1, 0)], c.intensityRight);
    EXPECT_FLOAT_EQ(ch[1].xr[ShortStored(c.table, 5, 0, 0)], 1.0f);
  }
}

TEST_F(Layer3Requant, TopBandsTakeThePositionOfTheBandBelow) {
  // Right channel silent. Position 6 (left keeps x, right silent) in long
  // band 20 and short band 11 carries over to bands 21 and 12, which have no
  // scalefactor (a position of their own, 0, would do the reverse).
  const int longLine = kL3Bands[k44].longStart[21];
  ch[0].q[longLine] = 1;
  ch[0].nonZero = longLine + 2;
  ch[1].sf.l[20] = 6;
  JointStereo(g, 1, k44, 1, ch);
  EXPECT_FLOAT_EQ(ch[0].xr[longLine], 1.0f);
  EXPECT_NEAR(ch[1].xr[longLine], 0.0f, 1e-7);

  SetUp();
  for (GranuleInfo& gi : g) {
    gi.window_switching_flag = 1;
    gi.block_type = 2;
  }
  ch[0].q[ShortPosition(k44, 12, 2, 0)] = 1;
  ch[0].nonZero = ShortPosition(k44, 12, 2, 0) + 2;
  ch[1].sf.s[11][2] = 6;
  JointStereo(g, 1, k44, 1, ch);
  EXPECT_FLOAT_EQ(ch[0].xr[ShortStored(k44, 12, 2, 0)], 1.0f);
  EXPECT_NEAR(ch[1].xr[ShortStored(k44, 12, 2, 0)], 0.0f, 1e-7);
}

TEST_F(Layer3Requant, MixedBlockLongPartJoinsIntensityOnlyWithASilentShortPart) {
  // Right mixed block with a line in long band 2 (line 10): its long part is
  // intensity from band 3 on, unless a window of its short part has a line.
  const L3BandTable& b = kL3Bands[k44];
  for (bool shortContent : {false, true}) {
    SCOPED_TRACE(shortContent);
    SetUp();
    for (GranuleInfo& gi : g) {
      gi.window_switching_flag = 1;
      gi.block_type = 2;
      gi.mixed_block_flag = 1;
    }
    const int line = b.longStart[5];  // long band 5, position 0 there
    ch[0].q[line] = 1;
    ch[1].q[10] = 1;
    ch[0].nonZero = line + 2;
    ch[1].nonZero = 12;
    if (shortContent) {
      ch[1].q[ShortPosition(k44, 4, 2, 0)] = 1;
      ch[1].nonZero = ShortPosition(k44, 4, 2, 0) + 2;
    }
    JointStereo(g, 1, k44, 1, ch);
    EXPECT_FLOAT_EQ(ch[0].xr[line], shortContent ? 1.0f : 0.0f);
    EXPECT_FLOAT_EQ(ch[1].xr[line], shortContent ? 0.0f : 1.0f);
    EXPECT_FLOAT_EQ(ch[1].xr[10], 1.0f);  // below the bound: stereo either way
  }
}

TEST_F(Layer3Requant, MidSidePairsBitstreamPositionsAcrossBlockTypes) {
  // Left short, right mixed: bitstream position 4 is window 1 of short band 0
  // on the left (stored at 6) and long line 4 on the right (stored at 4).
  g[0].window_switching_flag = g[1].window_switching_flag = 1;
  g[0].block_type = g[1].block_type = 2;
  g[1].mixed_block_flag = 1;
  ch[0].q[4] = 2;
  ch[1].q[4] = 1;
  ch[0].nonZero = ch[1].nonZero = 6;
  JointStereo(g, 1, k44, 2, ch);
  float m = std::pow(2.0f, 4.0f / 3.0f);
  EXPECT_FLOAT_EQ(ch[0].xr[ShortStored(k44, 0, 1, 0)], (m + 1.0f) / std::sqrt(2.0f));
  EXPECT_FLOAT_EQ(ch[1].xr[4], (m - 1.0f) / std::sqrt(2.0f));
  EXPECT_FLOAT_EQ(ch[0].xr[4], 0.0f);
}

TEST_F(Layer3Requant, MixedBlockLongPartUsesLongBandsAndNoSubblockGain) {
  g[0].window_switching_flag = 1;
  g[0].block_type = 2;
  g[0].mixed_block_flag = 1;
  g[0].subblock_gain[0] = 1;  // 2^-2 on window 0 of the short part only
  ch[0].sf.l[7] = 1;          // long band 7 (lines 30 to 35): 2^-0.5
  ch[0].sf.s[3][1] = 2;       // short band 3, window 1: 2^-1
  ch[0].q[0] = 1;
  ch[0].q[30] = 1;
  ch[0].q[ShortPosition(k44, 3, 0, 0)] = 1;
  ch[0].q[ShortPosition(k44, 3, 1, 0)] = 1;
  ch[0].nonZero = 576;
  Requantise(g[0], k44, &ch[0]);
  EXPECT_FLOAT_EQ(ch[0].xr[0], 1.0f);
  EXPECT_FLOAT_EQ(ch[0].xr[30], std::pow(2.0f, -0.5f));
  EXPECT_FLOAT_EQ(ch[0].xr[ShortStored(k44, 3, 0, 0)], 0.25f);
  EXPECT_FLOAT_EQ(ch[0].xr[ShortStored(k44, 3, 1, 0)], 0.5f);
}

TEST_F(Layer3Requant, SubbandLimitCoversBothChannelsAndTheAliasSpread) {
  // Left ends in subband 3, right in subband 5 at line 17 of the subband:
  // alias reduction will reach subband 6.
  ch[0].q[3 * 18] = 1;
  ch[1].q[5 * 18 + 17] = 1;
  ch[0].nonZero = 3 * 18 + 2;
  ch[1].nonZero = 5 * 18 + 18;
  JointStereo(g, 1, k44, 2, ch);
  EXPECT_EQ(ch[0].subbandLimit, 7);
  EXPECT_EQ(ch[1].subbandLimit, 7);
}

}  // namespace
}  // namespace mpegdec
