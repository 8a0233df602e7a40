// Scalefactor reading for ID 1 and ID 0 Layer III.
#include "mpegdec/layer3_scalefactors.h"

#include <cstring>

namespace mpegdec {

// slen1 and slen2 come from the low 4 bits of scalefac_compress. Short bands 0 to 5 use slen1 and
// bands 6 to 11 use slen2, with three windows read per band, so bits adds 3 * slen for each band.
int ReadScalefactorsMpeg1(RingReader& reader, const GranuleInfo& g, int scfsi, int granule, Scalefactors* sf) {
  const int slen1 = kL3Slen[0][g.scalefac_compress & 15];
  const int slen2 = kL3Slen[1][g.scalefac_compress & 15];
  int bits = 0;
  if (IsShortBlock(g)) {
    int firstShort = 0;
    // A mixed block first reads long bands 0 to 7 with slen1, then its short part starts at short
    // band 3.
    if (g.mixed_block_flag) {
      for (int b = 0; b < 8; ++b) sf->l[b] = static_cast<int>(RingRead(reader, slen1));
      bits += 8 * slen1;
      firstShort = 3;
    }
    for (int b = firstShort; b < 12; ++b) {
      int slen = b < 6 ? slen1 : slen2;
      for (int w = 0; w < 3; ++w) sf->s[b][w] = static_cast<int>(RingRead(reader, slen));
      bits += 3 * slen;
    }
    // Band 12 carries no scalefactor in the stream, so it is held at 0.
    for (int w = 0; w < 3; ++w) sf->s[12][w] = 0;
    return bits;
  }
  static const int kGroupStart[5] = {0, 6, 11, 16, 21};
  // The groups are bands 0-5, 6-10, 11-15 and 16-20, and scfsi bit 3 belongs to group 0. For
  // example, with scfsi = 8 in granule 1, group 0 is not read, keeps granule 0's values and adds
  // no bits.
  for (int group = 0; group < 4; ++group) {
    if (granule == 1 && (scfsi >> (3 - group)) & 1) continue;
    int slen = group < 2 ? slen1 : slen2;
    for (int b = kGroupStart[group]; b < kGroupStart[group + 1]; ++b) {
      sf->l[b] = static_cast<int>(RingRead(reader, slen));
    }
    bits += slen * (kGroupStart[group + 1] - kGroupStart[group]);
  }
  // Band 21 has no scalefactor of its own.
  sf->l[21] = 0;
  return bits;
}

int ReadScalefactorsMpeg2(RingReader& reader, GranuleInfo* g, bool intensityRight, Scalefactors* sf) {
  int slen[4] = {0, 0, 0, 0};
  int row;
  // preflag is cleared here because only the c >= 500 branch below sets it.
  g->preflag = 0;
  if (intensityRight) {
    // The right channel under intensity uses bit 0 as the intensity scale and the other 8 bits as
    // c. For example, c = 100 gives slen 2, 4, 4 with row 3, and slen[3] stays 0.
    sf->intensityScale = g->scalefac_compress & 1;
    int c = g->scalefac_compress >> 1;
    if (c < 180) {
      slen[0] = c / 36;
      slen[1] = (c % 36) / 6;
      slen[2] = (c % 36) % 6;
      row = 3;
    } else if (c < 244) {
      slen[0] = ((c - 180) % 64) / 16;
      slen[1] = ((c - 180) % 16) / 4;
      slen[2] = (c - 180) % 4;
      row = 4;
    } else {
      slen[0] = (c - 244) / 3;
      slen[1] = (c - 244) % 3;
      row = 5;
    }
  } else {
    sf->intensityScale = 0;
    int c = g->scalefac_compress;
    // For example, c = 75 gives 75 >> 4 = 4, so slen 0 and 4, then (75 & 15) >> 2 = 2 and 75 & 3 =
    // 3, with row 0.
    if (c < 400) {
      slen[0] = (c >> 4) / 5;
      slen[1] = (c >> 4) % 5;
      slen[2] = (c & 15) >> 2;
      slen[3] = c & 3;
      row = 0;
    } else if (c < 500) {
      slen[0] = ((c - 400) >> 2) / 5;
      slen[1] = ((c - 400) >> 2) % 5;
      slen[2] = (c - 400) & 3;
      row = 1;
    } else {
      slen[0] = (c - 500) / 3;
      slen[1] = (c - 500) % 3;
      row = 2;
      g->preflag = 1;
    }
  }

  // Clearing first means bands that no partition reaches are 0, not values left from an earlier
  // granule.
  for (int b = 0; b < kL3LongBands; ++b) sf->l[b] = 0;
  for (int b = 0; b < kL3ShortBands; ++b) sf->s[b][0] = sf->s[b][1] = sf->s[b][2] = 0;

  const bool isShort = IsShortBlock(*g);
  const bool mixed = IsMixedBlock(*g);
  // The column of the nr_of_sfb row is 0 for long, 1 for short and 2 for mixed blocks.
  const uint8_t* counts = kL3NrOfSfb[row][isShort ? (mixed ? 2 : 1) : 0];
  // n counts scalefactors in band order: for long blocks band n; for short
  // blocks band n / 3, window n % 3; for mixed the first 6 are long bands 0 to
  // 5, then short bands from 3 upward.
  int n = 0;
  int bits = 0;
  for (int part = 0; part < 4; ++part) {
    int len = slen[part];
    for (int k = 0; k < counts[part]; ++k, ++n) {
      int v = static_cast<int>(RingRead(reader, len));
      if (!isShort) {
        // Values counted past band 20 are read but dropped, so l[21] stays 0.
        if (n < kL3LongBands - 1) sf->l[n] = v;
      } else if (mixed && n < 6) {
        sf->l[n] = v;
      } else {
        // For example, n = 6 gives m = 9, which is band 3, window 0.
        int m = mixed ? n - 6 + 9 : n;  // short band 3 of a mixed block is index 9
        int band = m / 3;
        if (band < kL3ShortBands - 1) sf->s[band][m % 3] = v;
      }
    }
    // A part with len 0 reads nothing, because RingRead returns 0 for n <= 0, and adds no bits.
    bits += len * counts[part];
  }
  return bits;
}

}  // namespace mpegdec
