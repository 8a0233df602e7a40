// Fixed and computed tables of Layer III decoding (ISO/IEC 11172-3 and 13818-3):
// scalefactor bands, scalefactor bit lengths, the pre-emphasis table, the
// reorder map of short blocks, x^(4/3), the IMDCT windows and the stereo and
// alias-reduction factors.
//
// The computed tables are filled once by L3BuildTables (called by the decoder's
// initialisation, before any decoding, on one thread); afterwards every table
// is read-only and any thread may read it.
#pragma once

#include <cstdint>

namespace mpegdec {

// Band tables are indexed by 3 * id + samplingFrequency: 0 to 2 are 22.05, 24
// and 16 kHz (ID 0), 3 to 5 are 44.1, 48 and 32 kHz (ID 1).
constexpr int kL3LongBands = 22;
constexpr int kL3ShortBands = 13;

struct L3BandTable {
  int16_t longStart[kL3LongBands + 1];    // first line of each long band; [22] = 576
  int16_t shortStart[kL3ShortBands + 1];  // first line of each short band (per window); [13] = 192
};

extern const L3BandTable kL3Bands[6];

inline int L3BandTableIndex(int id, int samplingFrequency) { return 3 * (id & 1) + samplingFrequency; }

// slen1 and slen2 of an ID 1 scalefac_compress value.
extern const uint8_t kL3Slen[2][16];

// ISO/IEC 13818-3 nr_of_sfb: [row][0 long, 1 short, 2 mixed][partition].
extern const uint8_t kL3NrOfSfb[6][3][4];

// Pre-emphasis added to long-band scalefactors when preflag is set.
extern const uint8_t kL3Pretab[kL3LongBands];

// Short blocks in bitstream order (band by band, window by window) to their
// stored place: 18 * subband + 6 * window + line within the subband's window.
// Indexed like kL3Bands; position p of the bitstream order goes to
// kL3Reorder[table][p]. Positions below 36 of a mixed block map the same way as
// in a short block whose first three bands were there.
extern uint16_t kL3Reorder[6][576];

// |q|^(4/3) for q = 0 to 8206, 32-bit float.
constexpr int kL3Pow43Size = 8207;
extern float kL3Pow43[kL3Pow43Size];

// 2^(k/4), k = 0 to 3.
extern const float kL3PowQuarter[4];

// Windows for block types 0, 1, 3 (36 values; type 2's slot unused) and the
// 12-value short window.
extern float kL3Window[4][36];
extern float kL3ShortWindow[12];

// Intensity ratio pairs of ID 1 for positions 0 to 6: left and right factors
// (1 - t(p), t(p)) with t(p) = 1 / (1 + tan(p pi / 12)).
extern float kL3IntensityLeft[7];
extern float kL3IntensityRight[7];
// io^k for ID 0 intensity stereo: [scale bit][k], io = 2^(-1/4) or 2^(-1/2).
extern float kL3IntensityIo[2][32];

// Alias-reduction butterflies from the standard's c[i].
extern float kL3AliasCs[8];
extern float kL3AliasCa[8];

// Fills the computed tables. Idempotent; must finish before any decoding.
void L3BuildTables();

}  // namespace mpegdec
