// Layer III requantisation and stereo processing of one granule: the
// Huffman-decoded integers and scalefactors become the spectrum (long blocks in
// line order, short blocks re-ordered as 18 * subband + 6 * window + k), with
// mid/side and intensity stereo (ISO/IEC 11172-3 rules for ID 1, ISO/IEC
// 13818-3 for ID 0), and the subband limit of the hybrid filterbank.
//
// Runs under the decoder lock, inside DecodeLayer3.
#pragma once

#include <cstdint>

#include "mpegdec/layer3_scalefactors.h"
#include "mpegdec/layer3_side_info.h"
#include "mpegdec/layer3_lines.h"
#include "mpegdec/layer3_tables.h"

namespace mpegdec {

// One channel of one granule, as decoded and requantised.
struct L3Channel {
  int32_t q[kL3SpectrumSize];  // quantised values, bitstream order
  int nonZero;                 // decoded lines, 0 to 576
  Scalefactors sf;
  float xr[576];               // requantised spectrum, stored order
  int subbandLimit;            // 2 to 32: subbands at and above are silent
};

// Requantises one channel into ch->xr (lines from nonZero on are 0).
// bandTable: L3BandTableIndex of the frame.
void Requantise(const GranuleInfo& g, int bandTable, L3Channel* ch);

// The joint stereo path: requantises both channels in bitstream order, applies
// mid/side (modeExtension bit 1) and intensity stereo (bit 0) to the values of
// the same coded positions, re-orders short parts, and sets both channels'
// subband limits. id selects the intensity rules; the intensity bound is taken
// per window in short blocks.
void JointStereo(const GranuleInfo g[2], int id, int bandTable, int modeExtension, L3Channel ch[2]);

}  // namespace mpegdec
