// Layer II decoding (ISO/IEC 11172-3, and the lower sampling frequencies of
// ISO/IEC 13818-3), on the decoder handed in, from its frame decode.
#pragma once

#include "mpegdec/decoder_state.h"

namespace mpegdec {

// Builds the scalefactor table and the derived quantisation class constants.
void BuildLayer2Tables();

// Decodes one Layer II frame. On entry the input position stands behind the
// header and CRC, the whole frame lies inside the caller's buffer, the mix has
// been cleared for source 0 and the working slot is loaded. Copies the payload
// into the slot's ring (restarting it at 0), adds the subband samples times gain
// to the mix and, when the output position is set, synthesises and hands out
// 1152 sample frames in two stages. Returns 0.
int DecodeLayer2(MpegDecoder& d, const FrameHeader& header, int source, int player, float gain);

}  // namespace mpegdec
