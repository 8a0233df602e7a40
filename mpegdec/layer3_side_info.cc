// Layer III side information parse, over the header window of the decoder.
#include "mpegdec/layer3_side_info.h"

#include "mpegdec/decoder_state.h"

namespace mpegdec {

int SideInfoBytes(int id, int channels) {
  // ID 1 gives 17 bytes for one channel and 32 for two, and ID 0 gives 9 and 17.
  if (id) return channels == 1 ? 17 : 32;
  return channels == 1 ? 9 : 17;
}

void ParseSideInfo(MpegDecoder& d, int id, int channels, SideInfo* si) {
  *si = SideInfo{};
  // main_data_begin is 9 bits for ID 1 and 8 for ID 0. The private bits after it are read only to
  // skip them.
  si->mainDataBegin = static_cast<int>(ReadWindowBits(d, id ? 9 : 8));
  int privateBits = id ? (channels == 1 ? 5 : 3) : (channels == 1 ? 1 : 2);
  ReadWindowBits(d, privateBits);
  if (id) {
    for (int ch = 0; ch < channels; ++ch) si->scfsi[ch] = static_cast<int>(ReadWindowBits(d, 4));
  }
  // ID 0 codes a single granule per frame, so only gr[0] is filled.
  int granules = id ? 2 : 1;
  for (int gr = 0; gr < granules; ++gr) {
    for (int ch = 0; ch < channels; ++ch) {
      GranuleInfo& g = si->gr[gr][ch];
      g.part2_3_length = static_cast<int>(ReadWindowBits(d, 12));
      g.big_values = static_cast<int>(ReadWindowBits(d, 9));
      g.global_gain = static_cast<int>(ReadWindowBits(d, 8));
      g.scalefac_compress = static_cast<int>(ReadWindowBits(d, id ? 4 : 9));
      g.window_switching_flag = static_cast<int>(ReadWindowBits(d, 1));
      // With window switching, the region counts are not read and stay 0, since DecodeSpectrum
      // sets fixed region bounds in that case.
      if (g.window_switching_flag) {
        g.block_type = static_cast<int>(ReadWindowBits(d, 2));
        g.mixed_block_flag = static_cast<int>(ReadWindowBits(d, 1));
        g.table_select[0] = static_cast<int>(ReadWindowBits(d, 5));
        g.table_select[1] = static_cast<int>(ReadWindowBits(d, 5));
        for (int w = 0; w < 3; ++w) g.subblock_gain[w] = static_cast<int>(ReadWindowBits(d, 3));
      } else {
        for (int r = 0; r < 3; ++r) g.table_select[r] = static_cast<int>(ReadWindowBits(d, 5));
        g.region0_count = static_cast<int>(ReadWindowBits(d, 4));
        g.region1_count = static_cast<int>(ReadWindowBits(d, 3));
      }
      // For ID 0, preflag is instead derived by ReadScalefactorsMpeg2 from scalefac_compress.
      if (id) g.preflag = static_cast<int>(ReadWindowBits(d, 1));
      g.scalefac_scale = static_cast<int>(ReadWindowBits(d, 1));
      g.count1table_select = static_cast<int>(ReadWindowBits(d, 1));
    }
  }
}

}  // namespace mpegdec
