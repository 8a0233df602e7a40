// The Layer III hybrid filterbank of one granule and channel: alias reduction,
// the 36- and 12-point IMDCTs with their windows, overlap-add with the previous
// granule and frequency inversion, leaving 18 subband samples per subband.
//
// Runs under the decoder lock, inside DecodeLayer3.
#pragma once

#include "mpegdec/layer3_side_info.h"

namespace mpegdec {

// Alias reduction over the first `boundaries` subband boundaries (31 for long
// blocks, 1 for mixed blocks) of a 576-line spectrum.
void AliasReduce(float* xr, int boundaries);

// Hybrid synthesis of one channel's granule: xr is the requantised spectrum
// (stored order), overlap the channel's 32 x 18 overlap buffer, out the
// 32 x 18 subband samples (element 18 * sb + t). Subbands at or above
// subbandLimit (never 0 and 1) skip the transform and put out their overlap.
void HybridSynthesis(const GranuleInfo& g, const float* xr, int subbandLimit, float (*overlap)[18], float* out);

// The transforms alone, for tests: 36 windowed values of one subband's 18 lines
// with the window of block type 0, 1 or 3, and of three short windows (2).
void ImdctLong(const float* in, int blockType, float* out36);
void ImdctShort(const float* in, float* out36);

// Builds the cosine tables of the IMDCTs. Called from Layer3BuildTables.
void BuildHybridTables();

}  // namespace mpegdec
