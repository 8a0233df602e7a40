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

// Four lanes of one vector register (GCC and Clang vector extension; SSE2 on
// x86-64, plain scalar code where the target has no vectors).
typedef int32_t Int4 __attribute__((vector_size(16)));
typedef uint32_t UInt4 __attribute__((vector_size(16)));
typedef float Float4 __attribute__((vector_size(16)));

// xr[i] = Dequantise(q[i], factor) for i = 0 .. n - 1, four lines at a time
// with the same operations.
inline void DequantiseRun(const int32_t* q, int n, float factor, float* xr) {
  constexpr uint32_t kTop = kL3Pow43Size - 1;
  const UInt4 top = {kTop, kTop, kTop, kTop};
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    Int4 v;
    std::memcpy(&v, q + i, sizeof v);
    const UInt4 negative = (UInt4)(v >> 31);
    UInt4 a = (((UInt4)v) ^ negative) - negative;
    a = a < top ? a : top;
    Float4 m = {kL3Pow43[a[0]], kL3Pow43[a[1]], kL3Pow43[a[2]], kL3Pow43[a[3]]};
    m *= factor;
    UInt4 bits;
    std::memcpy(&bits, &m, sizeof bits);
    bits |= ((UInt4)v) & 0x80000000u;
    std::memcpy(xr + i, &bits, sizeof bits);
  }
  for (; i < n; ++i) xr[i] = Dequantise(q[i], factor);
}

// Long bands from band 0 up to line `end`.
void RequantiseLong(const GranuleInfo& g, const L3Channel& ch, const L3BandTable& bands, int end, float* xr) {
  const int shift = 1 + g.scalefac_scale;
  const int limit = std::min(end, ch.nonZero);
  for (int b = 0; b < kL3LongBands && bands.longStart[b] < limit; ++b) {
    int sf = ch.sf.l[b] + (g.preflag ? kL3Pretab[b] : 0);
    float factor = PowQuarterStep(g.global_gain - 210 - (sf << shift));
    int last = std::min<int>(bands.longStart[b + 1], limit);
    const int first = bands.longStart[b];
    DequantiseRun(ch.q + first, last - first, factor, xr + first);
  }
}

// Short bands from firstBand up, stored re-ordered through `reorder`, or in
// bitstream order (band by band, window by window) when it is null.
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
      if (reorder != nullptr) {
        for (int p = first; p < last; ++p) xr[reorder[p]] = Dequantise(ch.q[p], factor);
      } else {
        for (int p = first; p < last; ++p) xr[p] = Dequantise(ch.q[p], factor);
      }
    }
  }
}

// Requantises one channel; short parts re-ordered through `reorder`, or left
// in bitstream order when it is null.
void RequantiseChannel(const GranuleInfo& g, const L3BandTable& bands, const uint16_t* reorder, L3Channel* ch) {
  if (!IsShortBlock(g)) {
    // Long blocks fill lines 0 .. nonZero - 1 in order.
    const int filled = std::max(ch->nonZero, 0);
    std::memset(ch->xr + filled, 0, sizeof(float) * static_cast<size_t>(576 - filled));
    RequantiseLong(g, *ch, bands, 576, ch->xr);
  } else {
    std::memset(ch->xr, 0, sizeof ch->xr);
    if (g.mixed_block_flag) {
      RequantiseLong(g, *ch, bands, 36, ch->xr);
      RequantiseShort(g, *ch, bands, reorder, 3, ch->xr);
    } else {
      RequantiseShort(g, *ch, bands, reorder, 0, ch->xr);
    }
  }
}

// Moves the short part of a spectrum in bitstream order to its stored places.
// Short bands 0 to 2 (positions 0 to 35) stay within subbands 0 and 1, so the
// short part of a mixed block maps onto itself as well.
void ReorderShort(const GranuleInfo& g, const uint16_t* reorder, int nonZero, float* xr) {
  if (!IsShortBlock(g)) return;
  const int first = g.mixed_block_flag ? 36 : 0;
  if (nonZero <= first) return;
  float stored[576];
  std::memset(stored + first, 0, sizeof(float) * static_cast<size_t>(576 - first));
  for (int p = first; p < nonZero; ++p) stored[reorder[p]] = xr[p];
  std::memcpy(xr + first, stored + first, sizeof(float) * static_cast<size_t>(576 - first));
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
  RequantiseChannel(g, kL3Bands[bandTable], kL3Reorder[bandTable], ch);
  ch->subbandLimit = 32;
}

namespace {

constexpr float kInvSqrt2 = 0.70710678118654752f;

// Mid/side over positions [first, end) of both channels.
inline void MidSide(float* l, float* r, int first, int end) {
  for (int i = first; i < end; ++i) {
    float m = l[i];
    float s = r[i];
    l[i] = (m + s) * kInvSqrt2;
    r[i] = (m - s) * kInvSqrt2;
  }
}

struct IntensityContext {
  int id;
  bool midSide;
  int scale;  // ID 0 intensity-scale bit
};

// ID 0 positions run from 0 to 15 (factors io^0 to io^8); from 16 on a
// position is illegal, whatever the width of its field.
constexpr int kLsfIntensityPositions = 16;

// One band (or band window) of the intensity region, positions [first, end)
// in bitstream order; p is the right channel's scalefactor. An illegal
// position (7 for ID 1, 16 and above for ID 0) decodes the band as mid/side
// or plain stereo.
void IntensityBand(const IntensityContext& c, int p, int first, int end, float* l, float* r) {
  bool illegal = c.id ? p >= 7 : p >= kLsfIntensityPositions;
  if (illegal) {
    if (c.midSide) MidSide(l, r, first, end);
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
  for (int i = first; i < end; ++i) {
    float x = l[i];
    l[i] = x * fl;
    r[i] = x * fr;
  }
}

// Last non-zero position of q in [first, last), or -1.
int LastNonZero(const int32_t* q, int first, int last) {
  for (int i = last - 1; i >= first; --i) {
    if (q[i] != 0) return i;
  }
  return -1;
}

// Long bands whose lines lie in [0, endLine): stereo below the band above the
// right channel's last non-zero line (band 0 when there is none), intensity
// from there on. The top band (21) has no scalefactor of its own and takes
// the position of band 20.
void IntensityLong(const IntensityContext& c, const L3BandTable& bands, int endLine, const L3Channel& right,
                   float* l, float* r) {
  const int last = LastNonZero(right.q, 0, std::min(endLine, right.nonZero));
  int bound = 0;
  while (bound < kL3LongBands && bands.longStart[bound] <= last) ++bound;
  if (c.midSide) MidSide(l, r, 0, std::min<int>(bands.longStart[bound], endLine));
  for (int b = bound; b < kL3LongBands && bands.longStart[b] < endLine; ++b) {
    const int sfb = std::min(b, kL3LongBands - 2);
    IntensityBand(c, right.sf.l[sfb], bands.longStart[b],
                  std::min<int>(bands.longStart[b + 1], endLine), l, r);
  }
}

// Short bands from firstBand up, window by window: each window's intensity
// region starts at the band above that window's last non-zero right-channel
// line (at firstBand when the window has none). The top band (12) takes the
// position of band 11. Returns the highest of the three bounds.
int IntensityShort(const IntensityContext& c, const L3BandTable& bands, int firstBand, const L3Channel& right,
                   float* l, float* r) {
  int highest = firstBand;
  for (int w = 0; w < 3; ++w) {
    int bound = firstBand;
    for (int b = kL3ShortBands - 1; b >= firstBand; --b) {
      int width = bands.shortStart[b + 1] - bands.shortStart[b];
      int first = 3 * bands.shortStart[b] + w * width;
      if (LastNonZero(right.q, first, std::min(first + width, right.nonZero)) >= 0) {
        bound = b + 1;
        break;
      }
    }
    highest = std::max(highest, bound);
    for (int b = firstBand; b < kL3ShortBands; ++b) {
      int width = bands.shortStart[b + 1] - bands.shortStart[b];
      int first = 3 * bands.shortStart[b] + w * width;
      if (b < bound) {
        if (c.midSide) MidSide(l, r, first, first + width);
        continue;
      }
      const int sfb = std::min(b, kL3ShortBands - 2);
      IntensityBand(c, right.sf.s[sfb][w], first, first + width, l, r);
    }
  }
  return highest;
}

}  // namespace

void JointStereo(const GranuleInfo g[2], int id, int bandTable, int modeExtension, L3Channel ch[2]) {
  // Stereo processing pairs the two channels' values in bitstream order, which
  // holds even where the channels' block types differ; the short parts are
  // re-ordered afterwards.
  const L3BandTable& bands = kL3Bands[bandTable];
  const uint16_t* reorder = kL3Reorder[bandTable];
  RequantiseChannel(g[0], bands, nullptr, &ch[0]);
  RequantiseChannel(g[1], bands, nullptr, &ch[1]);
  const bool midSide = (modeExtension & 2) != 0;
  const bool intensity = (modeExtension & 1) != 0;
  float* l = ch[0].xr;
  float* r = ch[1].xr;
  const L3Channel& right = ch[1];
  const GranuleInfo& gr = g[1];
  // Lines at and above this are 0 in both channels and stay so.
  const int content = std::max(ch[0].nonZero, ch[1].nonZero);
  IntensityContext c{id, midSide, right.sf.intensityScale};

  if (!intensity) {
    if (midSide) MidSide(l, r, 0, content);
  } else if (!IsShortBlock(gr)) {
    IntensityLong(c, bands, 576, right, l, r);
  } else if (!gr.mixed_block_flag) {
    IntensityShort(c, bands, 0, right, l, r);
  } else {
    // Mixed: the long part (lines 0 to 35) joins the intensity region only when
    // no window of the short part holds a non-zero right-channel line.
    if (IntensityShort(c, bands, 3, right, l, r) > 3) {
      if (midSide) MidSide(l, r, 0, 36);
    } else {
      IntensityLong(c, bands, 36, right, l, r);
    }
  }

  ReorderShort(g[0], reorder, content, l);
  ReorderShort(g[1], reorder, content, r);
  int limit = std::max(SubbandLimit(g[0], bands, content), SubbandLimit(g[1], bands, content));
  ch[0].subbandLimit = limit;
  ch[1].subbandLimit = limit;
}

}  // namespace mpegdec
