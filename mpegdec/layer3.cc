// Layer III frame decoding (ISO/IEC 11172-3, with the ISO/IEC 13818-3 changes
// for ID 0): side information, the bit reservoir through the slot's main-data
// ring, and per granule the scalefactors, Huffman decoding, requantisation and
// stereo, hybrid filterbank, the mix and the synthesis.
//
// Runs under the decoder lock, called by MpegDecodeFrame. The working arrays
// are static: one frame is decoded at a time.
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

SideInfo gSide;
L3Channel gChannels[2];

// Part 2 and part 3 of one granule and channel; leaves the reader at the start
// of the next granule's data. A granule without bits still takes its
// scalefactors as the side information describes them: in granule 1 those
// shared through scfsi, and for an ID 0 intensity channel the limits that mark
// illegal positions.
void ReadGranuleChannel(const FrameHeader& h, int gr, int ch, RingReader& reader, const L3BandTable& bands) {
  GranuleInfo& g = gSide.gr[gr][ch];
  L3Channel& c = gChannels[ch];
  const uint32_t start = reader.pos;
  int part2;
  if (h.id) {
    part2 = ReadScalefactorsMpeg1(reader, g, gSide.scfsi[ch], gr, &c.sf);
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

int DecodeLayer3(const FrameHeader& h, int source, int player, float gain) {
  MpegDecoder& d = gDecoder;
  const int channels = h.mode == 3 ? 1 : 2;
  d.channels = channels;
  const int id = h.id;
  const int sideBytes = SideInfoBytes(id, channels);
  int mainBytes = FrameBytes(h) - 4 - sideBytes - (h.protectionBit == 0 ? 2 : 0);
  if (mainBytes < 0) mainBytes = 0;

  LoadWindow(sideBytes);
  ParseSideInfo(id, channels, &gSide);

  // Bit reservoir: after a reset, bank main data until the back pointer is
  // covered by what has been received.
  if (d.awaitingReservoir) {
    if (gSide.mainDataBegin > d.bankedBytes) {
      AppendToRing(mainBytes);
      d.bankedBytes += mainBytes;
      return 0;
    }
    d.awaitingReservoir = 0;
    d.bankedBytes = 0;
  }
  d.bitPosition = ((d.ringFill - gSide.mainDataBegin) & (kRingBytes - 1)) * 8;
  AppendToRing(mainBytes);

  const int bandTable = L3BandTableIndex(id, h.samplingFrequency);
  const L3BandTable& bands = kL3Bands[bandTable];
  const bool jointStereo = channels == 2 && h.mode == 1 && h.modeExtension != 0;
  const int granules = id ? 2 : 1;
  RingReader reader{d.slot->ring, static_cast<uint32_t>(d.bitPosition) & kRingBitMask};
  for (int ch = 0; ch < channels; ++ch) gChannels[ch].sf = Scalefactors{};

  for (int gr = 0; gr < granules; ++gr) {
    for (int ch = 0; ch < channels; ++ch) ReadGranuleChannel(h, gr, ch, reader, bands);

    if (jointStereo) {
      JointStereo(gSide.gr[gr], id, bandTable, h.modeExtension, gChannels);
    } else {
      for (int ch = 0; ch < channels; ++ch) Requantise(gSide.gr[gr][ch], bandTable, &gChannels[ch]);
    }

    // Lines at and above this are 0 in every channel (intensity stereo copies
    // only lines below the left channel's count).
    int contentLines = gChannels[0].nonZero;
    if (channels == 2) contentLines = std::max(contentLines, gChannels[1].nonZero);
    for (int ch = 0; ch < channels; ++ch) {
      const GranuleInfo& g = gSide.gr[gr][ch];
      L3Channel& c = gChannels[ch];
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
      for (int ch = 0; ch < channels; ++ch) SynthesiseFromMix(player, ch, kGranuleSamples * gr);
      HandOffPcm();
    }
  }
  d.bitPosition = static_cast<int32_t>(reader.pos);
  (void)source;
  return 0;
}

}  // namespace mpegdec
