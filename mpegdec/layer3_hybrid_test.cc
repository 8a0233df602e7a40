// The hybrid filterbank against the formulas of ISO/IEC 11172-3: IMDCTs by
// direct sums, windows, overlap-add, frequency inversion, alias reduction and
// the subband limit.
#include "mpegdec/layer3_hybrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "mpegdec/layer3.h"
#include "mpegdec/layer3_tables.h"

namespace mpegdec {
namespace {

const double kPi = 3.14159265358979323846;

class Layer3Hybrid : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Layer3BuildTables(); }
};

double Window(int type, int i) {
  double l = std::sin(kPi / 36 * (i + 0.5));
  double s = std::sin(kPi / 12 * (i + 0.5));
  switch (type) {
    case 1: return i < 18 ? l : i < 24 ? 1 : i < 30 ? std::sin(kPi / 12 * (i - 18 + 0.5)) : 0;
    case 3: return i < 6 ? 0 : i < 12 ? std::sin(kPi / 12 * (i - 6 + 0.5)) : i < 18 ? 1 : l;
    default: (void)s; return l;
  }
}

TEST_F(Layer3Hybrid, LongImdctMatchesTheDirectSumForEveryWindow) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (int type : {0, 1, 3}) {
    SCOPED_TRACE(type);
    float in[18];
    for (float& v : in) v = u(rng);
    float out[36];
    ImdctLong(in, type, out);
    for (int i = 0; i < 36; ++i) {
      double x = 0;
      for (int k = 0; k < 18; ++k) x += in[k] * std::cos(kPi / 72 * (2 * i + 1 + 18) * (2 * k + 1));
      EXPECT_NEAR(out[i], x * Window(type, i), 1e-5) << i;
    }
  }
}

TEST_F(Layer3Hybrid, ShortImdctPlacesThreeWindowsInTheMiddle) {
  std::mt19937 rng(8);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  float in[18];
  for (float& v : in) v = u(rng);
  float out[36];
  ImdctShort(in, out);
  for (int i = 0; i < 36; ++i) {
    double sum = 0;
    for (int w = 0; w < 3; ++w) {
      int j = i - 6 - 6 * w;
      if (j < 0 || j >= 12) continue;
      double y = 0;
      for (int k = 0; k < 6; ++k) y += in[6 * w + k] * std::cos(kPi / 24 * (2 * j + 1 + 6) * (2 * k + 1));
      sum += y * std::sin(kPi / 12 * (j + 0.5));
    }
    EXPECT_NEAR(out[i], sum, 1e-5) << i;
  }
}

TEST_F(Layer3Hybrid, AliasReductionButterflies) {
  float xr[576] = {};
  xr[17] = 1.0f;  // top line of subband 0
  xr[18] = 0.5f;  // first line of subband 1
  float before[576];
  std::memcpy(before, xr, sizeof xr);
  AliasReduce(xr, 31);
  const double c0 = -0.6;
  double cs = 1 / std::sqrt(1 + c0 * c0), ca = c0 / std::sqrt(1 + c0 * c0);
  EXPECT_NEAR(xr[17], 1.0 * cs - 0.5 * ca, 1e-6);
  EXPECT_NEAR(xr[18], 0.5 * cs + 1.0 * ca, 1e-6);
  // Mixed blocks: only the subband 0/1 boundary, 8 + 8 lines.
  float mixed[576];
  for (int i = 0; i < 576; ++i) mixed[i] = static_cast<float>(i % 7) - 3.0f;
  std::memcpy(before, mixed, sizeof mixed);
  AliasReduce(mixed, 1);
  for (int i = 0; i < 576; ++i) {
    bool inButterfly = i >= 10 && i < 26;
    if (!inButterfly) {
      EXPECT_EQ(mixed[i], before[i]) << i;
    }
  }
}

TEST_F(Layer3Hybrid, OverlapAddAndFrequencyInversion) {
  GranuleInfo g{};
  float xr[576] = {};
  for (int sb = 0; sb < 32; ++sb) xr[18 * sb + 3] = 1.0f;
  float overlap[32][18] = {};
  float out[576];
  HybridSynthesis(g, xr, 32, overlap, out);
  float first[36];
  ImdctLong(xr, 0, first);
  // First granule: plain first half; odd subbands with odd samples negated.
  for (int t = 0; t < 18; ++t) {
    EXPECT_NEAR(out[t], first[t], 1e-6);
    EXPECT_NEAR(out[18 + t], (t & 1) ? -first[t] : first[t], 1e-6);
    EXPECT_NEAR(overlap[1][t], first[18 + t], 1e-6);
  }
  // A silent granule puts out the overlap.
  float silent[576] = {};
  HybridSynthesis(g, silent, 32, overlap, out);
  for (int t = 0; t < 18; ++t) EXPECT_NEAR(out[18 + t], (t & 1) ? -first[18 + t] : first[18 + t], 1e-6);
}

TEST_F(Layer3Hybrid, SubbandsAboveTheLimitPutOutTheirOverlapInverted) {
  // Content in high subbands, then a granule whose limit is 4: subbands 4 to
  // 31 skip the transform, give their stored overlap (odd samples of odd
  // subbands negated) and clear it.
  GranuleInfo g{};
  float xr[576];
  for (int i = 0; i < 576; ++i) xr[i] = std::sin(0.1f * static_cast<float>(i));
  float overlap[32][18] = {};
  float out[576];
  HybridSynthesis(g, xr, 32, overlap, out);
  float saved[32][18];
  std::memcpy(saved, overlap, sizeof saved);
  float next[576] = {};
  next[0] = 1.0f;
  HybridSynthesis(g, next, 4, overlap, out);
  for (int sb = 4; sb < 32; ++sb) {
    for (int t = 0; t < 18; ++t) {
      float want = (sb & 1) && (t & 1) ? -saved[sb][t] : saved[sb][t];
      EXPECT_EQ(out[18 * sb + t], want) << sb << " " << t;
      EXPECT_EQ(overlap[sb][t], 0.0f);
    }
  }
}

TEST_F(Layer3Hybrid, MixedFlagPutsSubbands0And1OnTheNormalWindow) {
  // With every block type: subbands 0 and 1 take the normal window, the rest
  // the window of the block type (three short windows for type 2).
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  float xr[576];
  for (float& x : xr) x = u(rng);
  for (int type : {1, 2, 3}) {
    SCOPED_TRACE(type);
    GranuleInfo g{};
    g.window_switching_flag = 1;
    g.block_type = type;
    g.mixed_block_flag = 1;
    float overlap[32][18] = {};
    float out[576];
    HybridSynthesis(g, xr, 32, overlap, out);
    for (int sb : {0, 1, 2, 5}) {
      float want[36];
      if (sb >= 2 && type == 2) {
        ImdctShort(xr + 18 * sb, want);
      } else {
        ImdctLong(xr + 18 * sb, sb < 2 ? 0 : type, want);
      }
      for (int t = 0; t < 18; ++t) {
        float first = (sb & 1) && (t & 1) ? -want[t] : want[t];
        ASSERT_NEAR(out[18 * sb + t], first, 1e-5) << sb << " " << t;
        ASSERT_NEAR(overlap[sb][t], want[18 + t], 1e-5) << sb << " " << t;
      }
    }
  }
}

TEST_F(Layer3Hybrid, ShortWindowsTakeTheOverlapAtOutputs0To11) {
  // After a normal long window (subbands 0 and 1 of a mixed block) the
  // overlap reaches output 17; short windows add it to outputs 0 to 11 only.
  GranuleInfo g{};
  g.window_switching_flag = 1;
  g.block_type = 2;
  float xr[576] = {};
  xr[0] = 1.0f;  // window 0 of subband 0
  float overlap[32][18];
  for (auto& row : overlap) {
    for (float& v : row) v = 0.5f;
  }
  float out[576];
  HybridSynthesis(g, xr, 32, overlap, out);
  float shortOut[36];
  ImdctShort(xr, shortOut);
  for (int t = 0; t < 18; ++t) {
    EXPECT_NEAR(out[t], shortOut[t] + (t < 12 ? 0.5f : 0.0f), 1e-6) << t;
    EXPECT_NEAR(out[18 + t], t < 12 ? ((t & 1) ? -0.5f : 0.5f) : 0.0f, 1e-6) << t;
    EXPECT_NEAR(overlap[0][t], shortOut[18 + t], 1e-6) << t;
  }
}

TEST_F(Layer3Hybrid, EveryLongSubbandIsItsOwnTransform) {
  // Long subbands may be transformed several at a time; each must still be
  // its own IMDCT plus its own overlap, for every long window, with mixed
  // blocks, and with a limit that does not fall on a multiple of four.
  struct Case {
    int switching, blockType, mixed, limit;
  } const cases[] = {{0, 0, 0, 32}, {1, 1, 0, 32}, {1, 3, 0, 32},
                     {1, 1, 1, 32}, {1, 3, 1, 30}, {0, 0, 0, 13}};
  std::mt19937 random(5);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  for (const Case& c : cases) {
    GranuleInfo g{};
    g.window_switching_flag = c.switching;
    g.block_type = c.blockType;
    g.mixed_block_flag = c.mixed;
    float xr[576], overlap[32][18], before[32][18], out[576];
    for (float& x : xr) x = value(random);
    for (auto& row : overlap) {
      for (float& x : row) x = value(random);
    }
    std::memcpy(before, overlap, sizeof before);
    HybridSynthesis(g, xr, c.limit, overlap, out);
    for (int sb = 0; sb < c.limit; ++sb) {
      float one[36];
      ImdctLong(xr + 18 * sb, c.mixed && sb < 2 ? 0 : c.blockType, one);
      for (int t = 0; t < 18; ++t) {
        float want = before[sb][t] + one[t];
        if ((sb & 1) && (t & 1)) want = -want;
        ASSERT_FLOAT_EQ(out[18 * sb + t], want) << c.blockType << " sb " << sb << " t " << t;
        ASSERT_FLOAT_EQ(overlap[sb][t], one[18 + t]) << c.blockType << " sb " << sb << " t " << t;
      }
    }
  }
}

}  // namespace
}  // namespace mpegdec
