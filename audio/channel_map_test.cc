// The channel mapper: the converter's rule (mono doubled, stereo averaged),
// in separate buffers and in place.
#include "audio/channel_map.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    size_t frames = c.in.size() / c.from;
    std::vector<float> out(c.out.size() + 1, 7.0f);
    EXPECT_EQ(MapChannels(c.in.data(), frames, c.from, c.to, out.data()), AudioResult::kOk);
    EXPECT_EQ(out.back(), 7.0f) << "wrote past the frames";
    out.pop_back();
    EXPECT_EQ(out, c.out);

    // In place, in a buffer with room for the larger layout.
    std::vector<float> buffer(std::max(c.in.size(), c.out.size()));
    std::copy(c.in.begin(), c.in.end(), buffer.begin());
    EXPECT_EQ(MapChannels(buffer.data(), frames, c.from, c.to, buffer.data()), AudioResult::kOk);
    buffer.resize(c.out.size());
    EXPECT_EQ(buffer, c.out);
  }
}

TEST(AudioChannelMap, OnlyMonoAndStereo) {
  float in[6] = {};
  float out[6];
  EXPECT_EQ(MapChannels(in, 1, 6, 2, out), AudioResult::kUnsupportedChannels);
  EXPECT_EQ(MapChannels(in, 1, 2, 0, out), AudioResult::kUnsupportedChannels);
  EXPECT_EQ(MapChannels(in, 1, 0, 1, out), AudioResult::kUnsupportedChannels);
}

}  // namespace
