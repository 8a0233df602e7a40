// Huffman decoding of one granule's spectral values (part 3 of the main data):
// the big-values pairs of up to three regions and the count1 quadruples.
//
// Runs under the decoder lock, inside DecodeLayer3.
#pragma once

#include <cstdint>

#include "mpegdec/layer3_ring_reader.h"
#include "mpegdec/layer3_side_info.h"
#include "mpegdec/layer3_tables.h"

namespace mpegdec {

// 576 lines and 2 spare entries for the last count1 quadruple.
constexpr int kL3SpectrumSize = 578;

// Decodes part 3 of one granule and channel starting at the reader's position,
// which has part3Bits bits (part2_3_length less the scalefactor bits; may be 0
// or negative, then nothing is read). Fills q[0 .. 575] (bitstream order;
// lines past the decoded ones are 0) and returns the count of decoded lines
// (0 to 576). A pair or quadruple whose code runs past part3Bits belongs to
// the following data: decoding stops before it. The reader is left wherever
// the decoding stopped; the caller sets the position of the next part itself.
int DecodeSpectrum(RingReader& reader, int part3Bits, const GranuleInfo& g, const L3BandTable& bands,
                   int id, int32_t q[kL3SpectrumSize]);

}  // namespace mpegdec
