// Layer III frame decoding (ISO/IEC 11172-3, with the ISO/IEC 13818-3 changes
// for ID 0): side information, the bit reservoir through the slot's main-data
// ring, and per granule the scalefactors, Huffman decoding, requantisation and
// stereo, hybrid filterbank, the mix and the synthesis.
//
// Runs on the decoder handed in, called by its frame decode; the working
// arrays belong to that decoder.
#include <algorithm>
#include <cstring>

#include "mpegdec/decoder_state.h"
#include "mpegdec/layer3_hybrid.h"
#include "mpegdec/layer3_requant.h"
#include "mpegdec/layer3_scalefactors.h"
#include "mpegdec/layer3_side_info.h"
#include "mpegdec/layer3_lines.h"
#include "mpegdec/layer3_tables.h"
#include "mpegdec/layer3.h"

namespace mpegdec {

namespace {

// Part 2 and part 3 of one granule and channel; leaves the reader at the start
// of the next granule's data. A granule without bits still takes its
// scalefactors as the side information describes them: in granule 1 those
// shared through scfsi, and for an ID 0 intensity channel the limits that mark
// illegal positions.
void ReadGranuleChannel(MpegDecoder& d, const FrameHeader& h, int gr, int ch, RingReader& reader, const L3BandTable& bands) {
  GranuleInfo& g = d.side.gr[gr][ch];
  L3Channel& c = d.layer3[ch];
  const uint32_t start = reader.pos;
  int part2;
  if (h.id) {
    part2 = ReadScalefactorsMpeg1(reader, g, d.side.scfsi[ch], gr, &c.sf);
  } else {
    bool intensityRight = ch == 1 && h.mode == 1 && (h.modeExtension & 1);
    part2 = ReadScalefactorsMpeg2(reader, &g, intensityRight, &c.sf);
  }
  c.nonZero = DecodeSpectrum(reader, g.part2_3_length - part2, g, bands, h.id, c.q);
  reader.pos = (start + static_cast<uint32_t>(g.part2_3_length)) & kRingBitMask;
}

}  // namespace

void Layer3BuildTables() {
  L3BuildTables();
  BuildHybridTables();
}

int DecodeLayer3(MpegDecoder& d, const FrameHeader& h, int source, int player, float gain) {
  const int channels = h.mode == 3 ? 1 : 2;
  d.channels = channels;
  const int id = h.id;
  const int sideBytes = SideInfoBytes(id, channels);
  int mainBytes = FrameBytes(h) - 4 - sideBytes - (h.protectionBit == 0 ? 2 : 0);
  if (mainBytes < 0) mainBytes = 0;

  LoadWindow(d, sideBytes);
  ParseSideInfo(d, id, channels, &d.side);

  // Bit reservoir: after a reset, bank main data until the back pointer is
  // covered by what has been received.
  if (d.awaitingReservoir) {
    if (d.side.mainDataBegin > d.bankedBytes) {
      AppendToRing(d, mainBytes);
      d.bankedBytes += mainBytes;
      return 0;
    }
    d.awaitingReservoir = 0;
    d.bankedBytes = 0;
  }
  d.bitPosition = ((d.ringFill - d.side.mainDataBegin) & (kRingBytes - 1)) * 8;
  AppendToRing(d, mainBytes);

  const int bandTable = L3BandTableIndex(id, h.samplingFrequency);
  const L3BandTable& bands = kL3Bands[bandTable];
  const bool jointStereo = channels == 2 && h.mode == 1 && h.modeExtension != 0;
  const int granules = id ? 2 : 1;
  RingReader reader{d.slot->ring, static_cast<uint32_t>(d.bitPosition) & kRingBitMask};
  for (int ch = 0; ch < channels; ++ch) d.layer3[ch].sf = Scalefactors{};

  for (int gr = 0; gr < granules; ++gr) {
    for (int ch = 0; ch < channels; ++ch) ReadGranuleChannel(d, h, gr, ch, reader, bands);

    if (jointStereo) {
      JointStereo(d.side.gr[gr], id, bandTable, h.modeExtension, d.layer3);
    } else {
      for (int ch = 0; ch < channels; ++ch) Requantise(d.side.gr[gr][ch], bandTable, &d.layer3[ch]);
    }

    // Lines at and above this are 0 in every channel (intensity stereo copies
    // only lines below the left channel's count).
    int contentLines = d.layer3[0].nonZero;
    if (channels == 2) contentLines = std::max(contentLines, d.layer3[1].nonZero);
    for (int ch = 0; ch < channels; ++ch) {
      const GranuleInfo& g = d.side.gr[gr][ch];
      L3Channel& c = d.layer3[ch];
      if (!IsShortBlock(g)) {
        // A boundary between two silent subbands changes nothing.
        AliasReduce(c.xr, std::min(31, (contentLines + 17) / 18));
      } else if (g.mixed_block_flag) {
        AliasReduce(c.xr, 1);
      }
      HybridSynthesis(g, c.xr, c.subbandLimit, d.slot->overlap[ch], d.synthesisInput);
      for (int sb = 0; sb < kSubbands; ++sb) {
        const float* in = &d.synthesisInput[kGranuleSamples * sb];
        float* mix = &d.mix[ch][sb][kGranuleSamples * gr];
        for (int t = 0; t < kGranuleSamples; ++t) mix[t] += gain * in[t];
      }
    }

    if (d.output != nullptr) {
      for (int ch = 0; ch < channels; ++ch) SynthesiseFromMix(d, player, ch, kGranuleSamples * gr);
      HandOffPcm(d);
    }
  }
  d.bitPosition = static_cast<int32_t>(reader.pos);
  (void)source;
  return 0;
}

}  // namespace mpegdec
