// The channel mapper of the float audio path: mono to stereo and stereo to
// mono, by the converter's one rule:
//
//   - mono to stereo: the sample goes to both channels unchanged (left =
//     right = mono), so each loudspeaker plays the source at its own level;
//   - stereo to mono: the mean of the pair, (left + right) / 2, so a signal
//     that is the same in both channels keeps its level and full-scale
//     stereo cannot clip.
//
// The 16-bit paths of the decoder driver and the encoder binding do the same
// (there the mean is truncated toward zero, an artefact of integer division;
// here it is exact).
//
// Pure computation.
#pragma once

#include <cstddef>

#include "audio/audio_result.h"

// Maps frames interleaved frames of fromChannels channels into out as
// toChannels channels (each 1 or 2; equal counts copy). out needs room for
// frames x toChannels floats. in and out may be the same buffer (then it
// needs room for the larger of the two); otherwise they must not overlap.
AudioResult MapChannels(const float* in, size_t frames, int fromChannels, int toChannels,
                        float* out);
