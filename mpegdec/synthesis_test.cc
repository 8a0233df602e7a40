// The fast synthesis filterbank against the standard's own procedure (FIFO V of
// 1024 values, matrixing with N[i][k], window D[i]), computed in double
// precision here; and its known responses: impulse, silence, clipping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "mpegdec/decoder_state.h"
#include "mpegdec/mpeg_decoder.h"
#include "mpegdec/synthesis_window.h"

namespace {

using namespace mpegdec;

// Runs slots 0..17 of the current synthesis input block on (player 0, channel 0),
// mono, and returns the 576 samples.
void RunBlock(int16_t* out) {
  // With one channel, ChannelStaging puts channel 0 at the start of staging, so slot t lands at
  // staging + 32 * t.
  gDecoder.channels = 1;
  // Slot t reads subband k at synthesisInput[18 * k + t], the same layout the reference in
  // MatchesTheStandardsProcedure indexes.
  for (int t = 0; t < 18; ++t) SynthesiseSlot(gDecoder, 0, 0, t);
  std::memcpy(out, gDecoder.staging, 576 * sizeof(int16_t));
}

TEST(Synthesis, WindowHasTheStandardsShape) {
  EXPECT_EQ(SynthesisWindow(0), 0.0);
  EXPECT_NEAR(SynthesisWindow(256), 1.144989014, 1e-9);
  EXPECT_NEAR(SynthesisWindow(1), -0.000015259, 1e-9);
  EXPECT_NEAR(SynthesisWindow(32), -0.000442505, 1e-9);
  for (int i = 1; i < 256; ++i) {
    // Away from multiples of 64 the window is odd about 256; at those multiples it keeps its sign.
    double mirrored = (i % 64 == 0) ? SynthesisWindow(i) : -SynthesisWindow(i);
    EXPECT_EQ(SynthesisWindow(512 - i), mirrored) << "i=" << i;
  }
}

TEST(Synthesis, ImpulseResponse) {
  MpegDecoderInit();
  // Resetting clears the player's FIFO, so nothing from an earlier test leaks into the response.
  MpegDecoderResetPlayer(0);
  std::memset(gDecoder.synthesisInput, 0, sizeof gDecoder.synthesisInput);
  gDecoder.synthesisInput[0] = 0.5f;  // subband 0, slot 0
  int16_t out[576];
  RunBlock(out);
  // 32767 * 0.5 * cos(pi/4) * D[256] = 13264.56, truncated.
  EXPECT_EQ(out[32 * 8 + 0], 13264);
  EXPECT_EQ(out[32 * 8 + 16], 0);
  // The window spans 16 slots, so an impulse in slot 0 affects slots 0 to 15 and leaves 16 and 17
  // silent.
  for (int t = 0; t < 18; ++t) {
    bool any = false;
    for (int j = 0; j < 32; ++j) any |= out[32 * t + j] != 0;
    EXPECT_EQ(any, t < 16) << "slot " << t;
  }
}

TEST(Synthesis, SilenceStaysSilentAndLargeInputsClip) {
  MpegDecoderInit();
  MpegDecoderResetPlayer(0);
  std::memset(gDecoder.synthesisInput, 0, sizeof gDecoder.synthesisInput);
  int16_t out[576];
  RunBlock(out);
  for (int16_t s : out) ASSERT_EQ(s, 0);

  // A constant in subband 0 of +/-100 (far above full scale) saturates.
  for (float level : {100.0f, -100.0f}) {
    MpegDecoderResetPlayer(0);
    // Indexes 0 to 17 are subband 0 in every slot of the block.
    for (int t = 0; t < 18; ++t) gDecoder.synthesisInput[t] = level;
    RunBlock(out);
    int16_t expected = level > 0 ? 32767 : -32768;
    EXPECT_EQ(out[575], expected) << level;
    int clipped = 0;
    // The check starts at slot 16, when the FIFO holds only the constant, and expects more than
    // half of those 64 samples at the limit.
    for (int i = 32 * 16; i < 576; ++i) clipped += out[i] == expected;
    EXPECT_GT(clipped, 32) << level;
  }
}

TEST(Synthesis, MatchesTheStandardsProcedure) {
  MpegDecoderInit();
  MpegDecoderResetPlayer(0);
  // A fixed seed keeps the random inputs, and with them the result, the same on every run.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> value(-0.3f, 0.3f);
  const double pi = std::acos(-1.0);
  // Like the decoder's state, this FIFO carries over from block to block, because player 0 is not
  // reset between blocks.
  static double v[1024];
  std::memset(v, 0, sizeof v);
  int worst = 0;
  for (int block = 0; block < 6; ++block) {
    for (float& s : gDecoder.synthesisInput) s = value(random);
    int16_t out[576];
    RunBlock(out);
    for (int t = 0; t < 18; ++t) {
      // Shifting by 64 puts the newest V at the front and drops the oldest.
      std::memmove(v + 64, v, 960 * sizeof(double));
      for (int i = 0; i < 64; ++i) {
        double sum = 0.0;
        for (int k = 0; k < 32; ++k) {
          sum += std::cos((16 + i) * (2 * k + 1) * pi / 64.0) * gDecoder.synthesisInput[18 * k + t];
        }
        v[i] = sum;
      }
      for (int j = 0; j < 32; ++j) {
        double x = 0.0;
        // This builds U from the FIFO (v[128i + j] and v[128i + 96 + j]) and windows it with D in
        // a single pass.
        for (int i = 0; i < 8; ++i) {
          x += v[128 * i + j] * SynthesisWindow(64 * i + j);
          x += v[128 * i + 96 + j] * SynthesisWindow(64 * i + 32 + j);
        }
        x *= 32767.0;
        // Truncation and then clipping, the same order ToPcm8 uses.
        double clipped = std::fmax(-32768.0, std::fmin(32767.0, std::trunc(x)));
        int diff = std::abs(out[32 * t + j] - static_cast<int>(clipped));
        if (diff > worst) worst = diff;
      }
    }
  }
  // One step of difference is allowed, because float and double sums can round to different sides
  // of a truncation point.
  EXPECT_LE(worst, 1);
}

// The block path (four slots per DCT, straight from the mix accumulator) gives
// the samples of the slot-by-slot path, both halves of the mix, both channels.
TEST(Synthesis, FromMixMatchesSlotBySlot) {
  MpegDecoderInit();
  std::mt19937 random(11);
  std::uniform_real_distribution<float> value(-0.4f, 0.4f);
  // With two channels staging holds one run of 576 per channel. Players 1 and 2 start cleared and
  // get the same input, so their FIFOs stay in step.
  gDecoder.channels = 2;
  MpegDecoderResetPlayer(1);
  MpegDecoderResetPlayer(2);
  static int16_t viaMix[2][576], viaSlots[2][576];
  for (int frame = 0; frame < 3; ++frame) {
    for (auto& channel : gDecoder.mix) {
      for (auto& subband : channel) {
        for (float& s : subband) s = value(random);
      }
    }
    for (int half = 0; half < 2; ++half) {
      for (int ch = 0; ch < 2; ++ch) {
        // first = 18 * half picks slots 0 to 17 or 18 to 35 of the mix.
        SynthesiseFromMix(gDecoder, 1, ch, 18 * half);
        std::memcpy(viaMix[ch], gDecoder.staging + 576 * ch, sizeof viaMix[ch]);
        for (int sb = 0; sb < 32; ++sb) {
          for (int t = 0; t < 18; ++t) {
            // Copies the same half into the layout SynthesiseSlot reads.
            gDecoder.synthesisInput[18 * sb + t] = gDecoder.mix[ch][sb][18 * half + t];
          }
        }
        for (int t = 0; t < 18; ++t) SynthesiseSlot(gDecoder, 2, ch, t);
        std::memcpy(viaSlots[ch], gDecoder.staging + 576 * ch, sizeof viaSlots[ch]);
        for (int i = 0; i < 576; ++i) {
          ASSERT_LE(std::abs(viaMix[ch][i] - viaSlots[ch][i]), 1)
              << "frame " << frame << " half " << half << " channel " << ch << " sample " << i;
        }
      }
    }
  }
  // Leaves the channel count at 0 again for any test that runs after this one.
  gDecoder.channels = 0;
}

}  // namespace
