// The channel mapper: the converter's rule (mono doubled, stereo averaged),
// in separate buffers and in place.
#include "audio/channel_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

TEST(AudioChannelMap, MapsByTheConvertersRule) {
  struct Case {
    const char* name;
    int from;
    int to;
    std::vector<float> in;
    std::vector<float> out;
  };
  // For stereo to mono, (0.5 + 0.25) / 2 = 0.375 and (1 + -1) / 2 = 0; mono to stereo doubles each
  // sample.
  const Case cases[] = {
      {"mono to stereo", 1, 2, {0.5f, -1.0f, 0.0f}, {0.5f, 0.5f, -1.0f, -1.0f, 0.0f, 0.0f}},
      {"stereo to mono",
       2,
       1,
       {0.5f, 0.25f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, -1.0f},
       {0.375f, 0.0f, 1.0f, -1.0f}},
      {"stereo stays", 2, 2, {0.1f, 0.2f, 0.3f, 0.4f}, {0.1f, 0.2f, 0.3f, 0.4f}},
      {"mono stays", 1, 1, {0.1f, -0.2f}, {0.1f, -0.2f}},
      {"no frames", 2, 1, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The input's sample count divided by its channel count, for example 8 / 2 = 4 frames.
    size_t frames = c.in.size() / c.from;
    // One extra sample set to 7 catches any write past frames x output channels.
    std::vector<float> out(c.out.size() + 1, 7.0f);
    EXPECT_EQ(MapChannels(c.in.data(), frames, c.from, c.to, out.data()), AudioResult::kOk);
    EXPECT_EQ(out.back(), 7.0f) << "wrote past the frames";
    out.pop_back();
    EXPECT_EQ(out, c.out);

    // In place, in a buffer with room for the larger layout.
    std::vector<float> buffer(std::max(c.in.size(), c.out.size()));
    std::copy(c.in.begin(), c.in.end(), buffer.begin());
    EXPECT_EQ(MapChannels(buffer.data(), frames, c.from, c.to, buffer.data()), AudioResult::kOk);
    // Only the first frames x output channels samples are compared; the rest of the buffer is not
    // checked.
    buffer.resize(c.out.size());
    EXPECT_EQ(buffer, c.out);
  }
}

// The 16-bit form: the mean truncated toward zero, never rounded or floored,
// and full scale in either direction without overflow.
TEST(AudioChannelMap, SixteenBitMeanTruncatesTowardZero) {
  struct Case {
    const char* name;
    int16_t left;
    int16_t right;
    int16_t mono;
  };
  // Opposite signs: (100 + -301) / 2 = -201 / 2 = -100, toward zero and not -101; full scale
  // apart: -1 / 2 = 0.
  const Case cases[] = {
      {"even sum", 4, 2, 3},
      {"odd sum", 3, 4, 3},
      {"odd negative sum", -3, -4, -3},
      {"minus one half", 0, -1, 0},
      {"plus one half", 1, 0, 0},
      {"opposite signs", 100, -301, -100},
      {"full scale up", 32767, 32767, 32767},
      {"full scale down", -32768, -32768, -32768},
      {"full scale apart", 32767, -32768, 0},
      {"near full scale odd", 32767, 32766, 32766},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int16_t in[2] = {c.left, c.right};
    int16_t out[2] = {7, 7};
    EXPECT_EQ(MapChannels(in, 1, 2, 1, out), AudioResult::kOk);
    EXPECT_EQ(out[0], c.mono);
    EXPECT_EQ(out[1], 7) << "wrote past the frame";

    int16_t spread[2] = {};
    // The left sample alone is read as one mono frame, which goes to both channels.
    EXPECT_EQ(MapChannels(&c.left, 1, 1, 2, spread), AudioResult::kOk);
    EXPECT_EQ(spread[0], c.left);
    EXPECT_EQ(spread[1], c.left);
  }
  // In place, several frames each way.
  int16_t block[6] = {-32768, 32767, -5, -6, 9, 10};
  // (-32768 + 32767) / 2 = 0, (-5 + -6) / 2 = -5 and (9 + 10) / 2 = 9 go to the first three
  // samples.
  EXPECT_EQ(MapChannels(block, 3, 2, 1, block), AudioResult::kOk);
  EXPECT_EQ(block[0], 0);
  EXPECT_EQ(block[1], -5);
  EXPECT_EQ(block[2], 9);
  // Those three mono samples are doubled in place, from the last frame backwards, over the same
  // block.
  EXPECT_EQ(MapChannels(block, 3, 1, 2, block), AudioResult::kOk);
  const int16_t doubled[6] = {0, 0, -5, -5, 9, 9};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(block[i], doubled[i]) << "sample " << i;
}

TEST(AudioChannelMap, OnlyMonoAndStereo) {
  float in[6] = {};
  float out[6];
  // Six channels, zero output channels and zero input channels are each refused.
  EXPECT_EQ(MapChannels(in, 1, 6, 2, out), AudioResult::kUnsupportedChannels);
  EXPECT_EQ(MapChannels(in, 1, 2, 0, out), AudioResult::kUnsupportedChannels);
  EXPECT_EQ(MapChannels(in, 1, 0, 1, out), AudioResult::kUnsupportedChannels);
}

}  // namespace
