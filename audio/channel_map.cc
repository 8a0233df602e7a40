#include "audio/channel_map.h"

#include <cstring>

namespace {

float Mean(float left, float right) { return 0.5f * (left + right); }

// Integer division truncates toward zero; the sum of two 16-bit samples
// always fits an int, and so does its half an int16_t.
int16_t Mean(int16_t left, int16_t right) { return static_cast<int16_t>((left + right) / 2); }

template <typename Sample>
AudioResult Map(const Sample* in, size_t frames, int fromChannels, int toChannels, Sample* out) {
  if ((fromChannels != 1 && fromChannels != 2) || (toChannels != 1 && toChannels != 2)) {
    return AudioResult::kUnsupportedChannels;
  }
  if (fromChannels == toChannels) {
    if (in != out && frames > 0) {
      std::memmove(out, in, frames * static_cast<size_t>(fromChannels) * sizeof(Sample));
    }
    return AudioResult::kOk;
  }
  if (fromChannels == 2) {
    // Forward: frame i is written at i, read from 2i and 2i + 1, never behind.
    for (size_t i = 0; i < frames; ++i) out[i] = Mean(in[2 * i], in[2 * i + 1]);
    return AudioResult::kOk;
  }
  // Backward: frame i is written at 2i and 2i + 1, after i was read.
  for (size_t i = frames; i-- > 0;) {
    Sample v = in[i];
    out[2 * i] = v;
    out[2 * i + 1] = v;
  }
  return AudioResult::kOk;
}

}  // namespace

AudioResult MapChannels(const float* in, size_t frames, int fromChannels, int toChannels,
                        float* out) {
  return Map(in, frames, fromChannels, toChannels, out);
}

AudioResult MapChannels(const int16_t* in, size_t frames, int fromChannels, int toChannels,
                        int16_t* out) {
  return Map(in, frames, fromChannels, toChannels, out);
}
