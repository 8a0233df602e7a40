// Layer III side information (ISO/IEC 11172-3 2.4.1.7, with the ISO/IEC
// 13818-3 changes for ID 0) and its parse from the decoder's header window.
//
// Runs under the decoder lock, inside DecodeLayer3.
#pragma once

#include <cstdint>

namespace mpegdec {

struct MpegDecoder;

// The fields of one granule of one channel.
struct GranuleInfo {
  int part2_3_length;
  int big_values;
  int global_gain;
  int scalefac_compress;
  int window_switching_flag;
  int block_type;          // 0 when window_switching_flag is 0
  int mixed_block_flag;
  int table_select[3];     // the third is 0 with window switching
  int subblock_gain[3];
  int region0_count;
  int region1_count;
  int preflag;             // read for ID 1, derived from scalefac_compress for ID 0
  int scalefac_scale;
  int count1table_select;
};

struct SideInfo {
  int mainDataBegin;
  int scfsi[2];            // 4 bits per channel, ID 1 only
  GranuleInfo gr[2][2];    // [granule][channel]
};

// True when the granule codes three short windows (with or without a long
// low part).
inline bool IsShortBlock(const GranuleInfo& g) { return g.window_switching_flag && g.block_type == 2; }
inline bool IsMixedBlock(const GranuleInfo& g) { return IsShortBlock(g) && g.mixed_block_flag; }

// Bytes of side information: 17 or 32 for ID 1, 9 or 17 for ID 0.
int SideInfoBytes(int id, int channels);

// Reads the side information from the header window (loaded with
// SideInfoBytes bytes by the caller) into *si.
void ParseSideInfo(MpegDecoder& d, int id, int channels, SideInfo* si);

}  // namespace mpegdec
