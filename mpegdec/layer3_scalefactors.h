// Layer III scalefactors (part 2 of the main data): the ID 1 syntax with slen1,
// slen2 and scfsi reuse, and the ID 0 syntax of ISO/IEC 13818-3 with its
// nr_of_sfb partitions and the intensity scale of the right channel.
//
// Runs under the decoder lock, inside DecodeLayer3.
#pragma once

#include "mpegdec/layer3_ring_reader.h"
#include "mpegdec/layer3_side_info.h"
#include "mpegdec/layer3_tables.h"

namespace mpegdec {

struct Scalefactors {
  int l[kL3LongBands];        // long bands; l[21] is always 0
  int s[kL3ShortBands][3];    // short bands by window; s[12][w] is always 0
  int intensityScale;         // ID 0: scalefac_compress & 1 of the right channel
};

// Reads ID 1 scalefactors of one granule and channel. In granule 1 the groups
// whose scfsi bit is set keep the values already in *sf (granule 0's). Returns
// the number of bits read (part 2).
int ReadScalefactorsMpeg1(RingReader& reader, const GranuleInfo& g, int scfsi, int granule, Scalefactors* sf);

// Reads ID 0 scalefactors. intensityRight: this is the right channel of a
// frame with intensity stereo on (modeExtension 1 or 3). Sets g->preflag as the
// standard derives it. Returns part 2's bit count.
int ReadScalefactorsMpeg2(RingReader& reader, GranuleInfo* g, bool intensityRight, Scalefactors* sf);

}  // namespace mpegdec
