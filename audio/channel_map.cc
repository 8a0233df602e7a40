#include "audio/channel_map.h"

#include <cstring>

AudioResult MapChannels(const float* in, size_t frames, int fromChannels, int toChannels,
                        float* out) {
  if ((fromChannels != 1 && fromChannels != 2) || (toChannels != 1 && toChannels != 2)) {
    return AudioResult::kUnsupportedChannels;
  }
  if (fromChannels == toChannels) {
    if (in != out && frames > 0) {
      std::memmove(out, in, frames * static_cast<size_t>(fromChannels) * sizeof(float));
    }
    return AudioResult::kOk;
  }
  if (fromChannels == 2) {
    // Forward: frame i is written at i, read from 2i and 2i + 1, never behind.
    for (size_t i = 0; i < frames; ++i) out[i] = 0.5f * (in[2 * i] + in[2 * i + 1]);
    return AudioResult::kOk;
  }
  // Backward: frame i is written at 2i and 2i + 1, after i was read.
  for (size_t i = frames; i-- > 0;) {
    float v = in[i];
    out[2 * i] = v;
    out[2 * i + 1] = v;
  }
  return AudioResult::kOk;
}
