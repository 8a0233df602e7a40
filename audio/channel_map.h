// The channel mapper of the float audio path: mono to stereo and stereo to
// mono, by the converter's one rule:
//
//   - mono to stereo: the sample goes to both channels unchanged (left =
//     right = mono), so each loudspeaker plays the source at its own level;
//   - stereo to mono: the mean of the pair, (left + right) / 2, so a signal
//     that is the same in both channels keeps its level and full-scale
//     stereo cannot clip.
//
// The float form's mean is exact; the 16-bit form (the decode driver's and
// the encoder binding's) truncates the mean toward zero, as integer division
// does: (3 + 4) / 2 = 3, (-3 + -4) / 2 = -3.
//
// Pure computation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "audio/audio_result.h"

// Maps frames interleaved frames of fromChannels channels into out as
// toChannels channels (each 1 or 2; equal counts copy). out needs room for
// frames x toChannels floats. in and out may be the same buffer (then it
// needs room for the larger of the two); otherwise they must not overlap.
AudioResult MapChannels(const float* in, size_t frames, int fromChannels, int toChannels,
                        float* out);

// The same for 16-bit samples, with the mean truncated toward zero.
AudioResult MapChannels(const int16_t* in, size_t frames, int fromChannels, int toChannels,
                        int16_t* out);
