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
  struct {
    int p, pMax, scale;
    float left, right;
  } const cases[] = {
      {0, 7, 0, 1.0f, 1.0f},
      {2, 7, 0, 1.0f, std::pow(2.0f, -0.25f)},
      {3, 7, 0, std::pow(2.0f, -0.5f), 1.0f},
      {3, 7, 1, 0.5f, 1.0f},
      {7, 7, 0, 1.0f, 0.0f},  // the field's largest value: stereo
  };
  for (const auto& c : cases) {
    SetUp();
    ch[0].q[line] = 1;
    ch[0].nonZero = line + 2;
    ch[1].sf.l[4] = c.p;
    (void)c.pMax;
    ch[1].sf.intensityScale = c.scale;
    JointStereo(g, 0, k22, 1, ch);
    EXPECT_NEAR(ch[0].xr[line], c.left, 1e-6) << c.p;
    EXPECT_NEAR(ch[1].xr[line], c.right, 1e-6) << c.p;
  }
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
