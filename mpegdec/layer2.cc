// Layer II decoding: payload into the slot's ring, bit allocation, scalefactor
// selection information, scalefactors, samples (grouped and ungrouped), gain,
// mix, synthesis. Runs under the decoder lock.
#include "mpegdec/layer2.h"

#include <cmath>

#include "mpegdec/bit_cache.h"
#include "mpegdec/layer2_tables.h"

namespace mpegdec {
namespace {

// Scalefactors of ISO/IEC 11172-3 Table 3-B.1: 2^(1 - i/3); entry 63, which the
// standard does not allow, is essentially silent.
float gScalefactors[64];

// Per class: s = factor * (v * step + offset), i.e. C * (2v / 2^b + D - 1).
struct ClassConstants {
  float step;     // C * 2 / 2^b
  float offset;   // C * (D - 1)
  int32_t levels;
  int32_t codeBits;
  const float* groups;  // grouped classes: the three values of every code word
};
ClassConstants gClasses[kQuantClasses];
// The three values of every code word of the grouped classes (3, 5 and 9
// levels: 5, 7 and 10 bits), in class order, all 2^codeBits words (the ones
// the standard leaves unused included, decoded digit by digit all the same).
float gGroupValues[3 * (32 + 128 + 1024)];

// Reads the three values of one granule of a subband in class k.
inline void ReadTriple(BitCache& reader, const ClassConstants& k, float* s) {
  if (k.groups != nullptr) {
    const float* g = k.groups + 3 * reader.Take(k.codeBits);
    s[0] = g[0];
    s[1] = g[1];
    s[2] = g[2];
  } else {
    for (int i = 0; i < 3; ++i) {
      s[i] = static_cast<float>(reader.Take(k.codeBits)) * k.step + k.offset;
    }
  }
}

}  // namespace

void BuildLayer2Tables() {
  for (int i = 0; i < 63; ++i) gScalefactors[i] = static_cast<float>(std::pow(2.0, 1.0 - i / 3.0));
  gScalefactors[63] = 1e-20f;
  for (int i = 0; i < kQuantClasses; ++i) {
    const QuantClass& q = kQuantClassTable[i];
    ClassConstants& k = gClasses[i];
    k.levels = q.levels;
    k.codeBits = q.codeBits;
    k.step = i == 0 ? 0.0f : static_cast<float>(q.c * 2.0 / static_cast<double>(1 << q.sampleBits));
    k.offset = static_cast<float>(q.c * (q.d - 1.0));
    k.groups = nullptr;
  }
  float* next = gGroupValues;
  for (int i = 0; i < kQuantClasses; ++i) {
    ClassConstants& k = gClasses[i];
    if (!kQuantClassTable[i].grouped) continue;
    k.groups = next;
    const uint32_t levels = static_cast<uint32_t>(k.levels);
    for (uint32_t word = 0; word < (1u << k.codeBits); ++word) {
      uint32_t code = word;
      for (int j = 0; j < 3; ++j) {
        *next++ = static_cast<float>(code % levels) * k.step + k.offset;
        code /= levels;
      }
    }
  }
}

int DecodeLayer2(MpegDecoder& d, const FrameHeader& header, int source, int player, float gain) {
  const int channels = header.mode == 3 ? 1 : 2;
  d.channels = channels;

  // 1. Payload into the ring, which restarts at 0 for every Layer II frame.
  int payload = FrameBytes(header) - 4 - (header.protectionBit == 0 ? 2 : 0);
  d.bitPosition = 0;
  d.ringFill = 0;
  AppendToRing(d, payload);
  BitCache reader(RingReader{d.slot->ring, 0});

  // 2, 3. Per-channel bitrate and table; an unlisted one contributes silence.
  int bitrate = BitrateKbps(header);
  int perChannel = channels == 1 ? bitrate : bitrate / 2;
  const AllocationTable* table =
      SelectAllocationTable(header.id, header.samplingFrequency, perChannel);
  if (table != nullptr) {
    const int sblimit = table->sblimit;
    int bound = sblimit;
    if (header.mode == 1) bound = 4 + 4 * header.modeExtension;
    if (bound > sblimit) bound = sblimit;

    // 4. Bit allocation, as class indices.
    uint8_t cls[2][kSubbands] = {};
    for (int sb = 0; sb < sblimit; ++sb) {
      const AllocationRow& row = *table->rows[sb];
      if (sb < bound) {
        for (int ch = 0; ch < channels; ++ch) cls[ch][sb] = row.classes[reader.Take(row.nbal) & 15];
      } else {
        uint8_t shared = row.classes[reader.Take(row.nbal) & 15];
        cls[0][sb] = shared;
        cls[1][sb] = shared;
      }
    }

    // 5. Scalefactor selection information.
    uint8_t scfsi[2][kSubbands] = {};
    for (int sb = 0; sb < sblimit; ++sb) {
      for (int ch = 0; ch < channels; ++ch) {
        if (cls[ch][sb] != 0) scfsi[ch][sb] = static_cast<uint8_t>(reader.Take(2));
      }
    }

    // 6. Scalefactors, held already multiplied by the gain.
    float scale[2][kSubbands][3] = {};
    for (int sb = 0; sb < sblimit; ++sb) {
      for (int ch = 0; ch < channels; ++ch) {
        if (cls[ch][sb] == 0) continue;
        uint32_t i0, i1, i2;
        switch (scfsi[ch][sb]) {
          case 0:
            i0 = reader.Take(6);
            i1 = reader.Take(6);
            i2 = reader.Take(6);
            break;
          case 1:
            i0 = i1 = reader.Take(6);
            i2 = reader.Take(6);
            break;
          case 2:
            i0 = i1 = i2 = reader.Take(6);
            break;
          default:
            i0 = reader.Take(6);
            i1 = i2 = reader.Take(6);
            break;
        }
        scale[ch][sb][0] = gScalefactors[i0 & 63] * gain;
        scale[ch][sb][1] = gScalefactors[i1 & 63] * gain;
        scale[ch][sb][2] = gScalefactors[i2 & 63] * gain;
      }
    }

    // 7. Samples: 12 granules of 3. The subbands that carry samples, in
    // bitstream order: a channel's own, or one shared by both channels.
    struct Coded {
      const ClassConstants* k;
      int32_t sb;
      int32_t ch;  // 0 or 1, or 2 for both
    };
    Coded coded[2 * kSubbands];
    int codedCount = 0;
    for (int sb = 0; sb < sblimit; ++sb) {
      if (sb < bound) {
        for (int ch = 0; ch < channels; ++ch) {
          if (cls[ch][sb] != 0) coded[codedCount++] = {&gClasses[cls[ch][sb]], sb, ch};
        }
      } else if (cls[0][sb] != 0) {
        coded[codedCount++] = {&gClasses[cls[0][sb]], sb, 2};
      }
    }
    for (int gr = 0; gr < 12; ++gr) {
      const int part = gr / 4;
      for (int i = 0; i < codedCount; ++i) {
        const Coded& c = coded[i];
        float s[3];
        ReadTriple(reader, *c.k, s);
        const int first = c.ch == 2 ? 0 : c.ch;
        const int last = c.ch == 2 ? 1 : c.ch;
        for (int ch = first; ch <= last; ++ch) {
          float f = scale[ch][c.sb][part];
          float* out = &d.mix[ch][c.sb][3 * gr];
          out[0] += s[0] * f;
          out[1] += s[1] * f;
          out[2] += s[2] * f;
        }
      }
    }
  }

  d.bitPosition = reader.Used() & kRingBitMask;

  // 8. Output, in two halves of 576 sample frames.
  if (d.output == nullptr) return 0;
  for (int half = 0; half < 2; ++half) {
    for (int ch = 0; ch < channels; ++ch) SynthesiseFromMix(d, player, ch, kGranuleSamples * half);
    HandOffPcm(d);
  }
  return 0;
}

}  // namespace mpegdec
