// Requantisation (x^(4/3) times a power of 2 in quarter steps), mid/side and
// intensity stereo, and the subband limit.
#include "mpegdec/layer3_requant.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mpegdec {

namespace {

// 2^(e/4); 0 below 2^(-127/4). e is at most 255 - 210 = 45, so the power of
// two, 2^-32 to 2^11, is built directly as a normal float.
inline float PowQuarterStep(int e) {
  if (e < -127) return 0.0f;
  int whole = e >> 2;  // floor(e / 4)
  uint32_t bits = static_cast<uint32_t>(whole + 127) << 23;
  float power;
  std::memcpy(&power, &bits, sizeof power);
  return kL3PowQuarter[e & 3] * power;
}

// |q|^(4/3) * factor with the sign of q. q comes from the Huffman decoding, so
// |q| is at most 8206.
inline float Dequantise(int32_t q, float factor) {
  uint32_t a = static_cast<uint32_t>(q < 0 ? -q : q);
  if (a >= kL3Pow43Size) a = kL3Pow43Size - 1;
  float v = kL3Pow43[a] * factor;
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  bits |= static_cast<uint32_t>(q) & 0x80000000u;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// Long bands from band 0 up to line `end`.
void RequantiseLong(const GranuleInfo& g, const L3Channel& ch, const L3BandTable& bands, int end, float* xr) {
  const int shift = 1 + g.scalefac_scale;
  const int limit = std::min(end, ch.nonZero);
  for (int b = 0; b < kL3LongBands && bands.longStart[b] < limit; ++b) {
    int sf = ch.sf.l[b] + (g.preflag ? kL3Pretab[b] : 0);
    float factor = PowQuarterStep(g.global_gain - 210 - (sf << shift));
    int last = std::min<int>(bands.longStart[b + 1], limit);
    for (int i = bands.longStart[b]; i < last; ++i) xr[i] = Dequantise(ch.q[i], factor);
  }
}

// Short bands from firstBand up, stored re-ordered.
void RequantiseShort(const GranuleInfo& g, const L3Channel& ch, const L3BandTable& bands,
                     const uint16_t* reorder, int firstBand, float* xr) {
  const int shift = 1 + g.scalefac_scale;
  for (int b = firstBand; b < kL3ShortBands; ++b) {
    int width = bands.shortStart[b + 1] - bands.shortStart[b];
    int base = 3 * bands.shortStart[b];
    if (base >= ch.nonZero) break;
    for (int w = 0; w < 3; ++w) {
      float factor = PowQuarterStep(g.global_gain - 210 - 8 * g.subblock_gain[w] - (ch.sf.s[b][w] << shift));
      int first = base + w * width;
      int last = std::min(first + width, ch.nonZero);
      for (int p = first; p < last; ++p) xr[reorder[p]] = Dequantise(ch.q[p], factor);
    }
  }
}

// Subbands that can hold content after requantisation (and, for long blocks,
// after alias reduction spreads the top 8 lines of a subband into the next).
int SubbandLimit(const GranuleInfo& g, const L3BandTable& bands, int nonZero) {
  int limit;
  if (nonZero <= 0) {
    limit = 0;
  } else if (IsShortBlock(g) && !(g.mixed_block_flag && nonZero <= 36)) {
    int last = nonZero - 1;
    int b = 0;
    while (b + 1 < kL3ShortBands && 3 * bands.shortStart[b + 1] <= last) ++b;
    limit = (bands.shortStart[b + 1] - 1) / 6 + 1;
  } else {
    limit = (nonZero - 1 + 8) / 18 + 1;
  }
  return std::clamp(limit, 2, 32);
}

}  // namespace

void Requantise(const GranuleInfo& g, int bandTable, L3Channel* ch) {
  const L3BandTable& bands = kL3Bands[bandTable];
  if (!IsShortBlock(g)) {
    // Long blocks fill lines 0 .. nonZero - 1 in order.
    const int filled = std::max(ch->nonZero, 0);
    std::memset(ch->xr + filled, 0, sizeof(float) * static_cast<size_t>(576 - filled));
    RequantiseLong(g, *ch, bands, 576, ch->xr);
  } else {
    std::memset(ch->xr, 0, sizeof ch->xr);
    if (g.mixed_block_flag) {
      RequantiseLong(g, *ch, bands, 36, ch->xr);
      RequantiseShort(g, *ch, bands, kL3Reorder[bandTable], 3, ch->xr);
    } else {
      RequantiseShort(g, *ch, bands, kL3Reorder[bandTable], 0, ch->xr);
    }
  }
  ch->subbandLimit = 32;
}

namespace {

constexpr float kInvSqrt2 = 0.70710678118654752f;

inline void MidSide(float* l, float* r, int i) {
  float m = l[i];
  float s = r[i];
  l[i] = (m + s) * kInvSqrt2;
  r[i] = (m - s) * kInvSqrt2;
}

// One intensity band (or band window): positions idx[0..count) of both
// channels; p the right channel's scalefactor, pMax its field's largest value
// (ID 0; -1 = none). Falls back to mid/side or plain stereo at an illegal
// position.
struct IntensityContext {
  int id;
  bool midSide;
  int scale;  // ID 0 intensity-scale bit
};

template <typename IndexFn>
void IntensityBand(const IntensityContext& c, int p, int pMax, int count, IndexFn index, float* l, float* r) {
  bool illegal = c.id ? p >= 7 : p == pMax;
  if (illegal) {
    if (c.midSide) {
      for (int k = 0; k < count; ++k) MidSide(l, r, index(k));
    }
    return;
  }
  float fl;
  float fr;
  if (c.id) {
    fl = kL3IntensityLeft[p];
    fr = kL3IntensityRight[p];
  } else if (p & 1) {
    fl = kL3IntensityIo[c.scale][(p + 1) >> 1];
    fr = 1.0f;
  } else {
    fl = 1.0f;
    fr = kL3IntensityIo[c.scale][p >> 1];
  }
  for (int k = 0; k < count; ++k) {
    int i = index(k);
    float x = l[i];
    l[i] = x * fl;
    r[i] = x * fr;
  }
}

// Long band holding line `line`.
int LongBandOf(const L3BandTable& bands, int line) {
  int b = 0;
  while (b + 1 < kL3LongBands && bands.longStart[b + 1] <= line) ++b;
  return b;
}

// Last non-zero position of q in [first, last), or -1.
int LastNonZero(const int32_t* q, int first, int last) {
  for (int i = last - 1; i >= first; --i) {
    if (q[i] != 0) return i;
  }
  return -1;
}

void IntensityLong(const IntensityContext& c, const L3BandTable& bands, int firstLine, int endLine,
                   const L3Channel& right, float* l, float* r) {
  // Bands from the one above the right channel's last non-zero line.
  int last = LastNonZero(right.q, firstLine, std::min(endLine, right.nonZero));
  int bound = last < 0 ? LongBandOf(bands, firstLine) : LongBandOf(bands, last) + 1;
  for (int b = 0; b < kL3LongBands && bands.longStart[b] < endLine; ++b) {
    int first = bands.longStart[b];
    int end = std::min<int>(bands.longStart[b + 1], endLine);
    if (b < bound) {
      if (c.midSide) {
        for (int i = first; i < end; ++i) MidSide(l, r, i);
      }
      continue;
    }
    int p = right.sf.l[b];
    int pMax = b < kL3LongBands - 1 ? right.sf.lMax[b] : -1;
    IntensityBand(c, p, pMax, end - first, [first](int k) { return first + k; }, l, r);
  }
}

}  // namespace

void JointStereo(const GranuleInfo g[2], int id, int bandTable, int modeExtension, L3Channel ch[2]) {
  Requantise(g[0], bandTable, &ch[0]);
  Requantise(g[1], bandTable, &ch[1]);
  const L3BandTable& bands = kL3Bands[bandTable];
  const uint16_t* reorder = kL3Reorder[bandTable];
  const bool midSide = (modeExtension & 2) != 0;
  const bool intensity = (modeExtension & 1) != 0;
  float* l = ch[0].xr;
  float* r = ch[1].xr;
  const L3Channel& right = ch[1];
  const GranuleInfo& gr = g[1];
  IntensityContext c{id, midSide, right.sf.intensityScale};

  if (!intensity) {
    if (midSide) {
      // Lines above both channels' content are 0 in both and stay so.
      int end = IsShortBlock(g[0]) || IsShortBlock(g[1]) ? 576 : std::max(ch[0].nonZero, ch[1].nonZero);
      for (int i = 0; i < end; ++i) MidSide(l, r, i);
    }
  } else if (!IsShortBlock(gr)) {
    IntensityLong(c, bands, 0, 576, right, l, r);
  } else {
    // Short part: bound per window, from the band above the last non-zero one.
    const int firstBand = gr.mixed_block_flag ? 3 : 0;
    int bound[3];
    bool anyContent = false;
    for (int w = 0; w < 3; ++w) {
      bound[w] = firstBand;
      for (int b = kL3ShortBands - 1; b >= firstBand; --b) {
        int width = bands.shortStart[b + 1] - bands.shortStart[b];
        int first = 3 * bands.shortStart[b] + w * width;
        if (first < right.nonZero && LastNonZero(right.q, first, std::min(first + width, right.nonZero)) >= 0) {
          bound[w] = b + 1;
          anyContent = true;
          break;
        }
      }
    }
    if (id) {
      int top = std::max({bound[0], bound[1], bound[2]});
      bound[0] = bound[1] = bound[2] = top;
    }
    if (gr.mixed_block_flag) {
      if (anyContent) {
        if (midSide) {
          for (int i = 0; i < 36; ++i) MidSide(l, r, i);
        }
      } else {
        IntensityLong(c, bands, 0, 36, right, l, r);
      }
    }
    for (int b = firstBand; b < kL3ShortBands; ++b) {
      int width = bands.shortStart[b + 1] - bands.shortStart[b];
      for (int w = 0; w < 3; ++w) {
        int first = 3 * bands.shortStart[b] + w * width;
        auto index = [reorder, first](int k) { return static_cast<int>(reorder[first + k]); };
        if (b < bound[w]) {
          if (midSide) {
            for (int k = 0; k < width; ++k) MidSide(l, r, index(k));
          }
          continue;
        }
        int p = right.sf.s[b][w];
        int pMax = b < kL3ShortBands - 1 ? right.sf.sMax[b][w] : -1;
        IntensityBand(c, p, pMax, width, index, l, r);
      }
    }
  }

  int limit = std::max(SubbandLimit(g[0], bands, ch[0].nonZero), SubbandLimit(g[1], bands, ch[1].nonZero));
  ch[0].subbandLimit = limit;
  ch[1].subbandLimit = limit;
}

}  // namespace mpegdec
