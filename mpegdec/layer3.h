// Layer III entry points, called from a decoder's frame decode (decoder.cc).
#pragma once

#include "mpegdec/decoder_state.h"

namespace mpegdec {

// Builds the Layer III tables (window shapes, x^(4/3)). Called once from
// EnsureDecoderTables.
void Layer3BuildTables();

// Decodes one Layer III frame. On entry the input position stands behind the
// header and CRC, the whole frame lies inside the caller's buffer, the mix has
// been cleared for source 0, and the working slot state (d.slot,
// bitPosition, ringFill, awaitingReservoir, bankedBytes) is loaded; it is stored
// back afterwards. gain is the amplitude factor. Sets d.channels, adds to
// the mix and, when d.output is not null, synthesises and hands out PCM
// once per granule. Returns 0.
int DecodeLayer3(MpegDecoder& d, const FrameHeader& header, int source, int player, float gain);

}  // namespace mpegdec
