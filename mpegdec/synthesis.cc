// The polyphase synthesis filterbank of ISO/IEC 11172-3 (Annex A flow chart),
// in a fast form, and the conversion to 16-bit PCM. Runs under the decoder lock.
//
// Per time slot the standard computes V[i] = sum_k cos((16 + i)(2k + 1)pi/64) S[k]
// for i = 0..63, pushes V into a FIFO of 16 slots, and forms
// x[j] = sum_m D[j + 32m] * W_m[j] (j = 0..31, m = 0..15, W_m[j] = V_m[j] for even
// ages m and V_m[32 + j] for odd ones, V_m being the slot of age m).
//
// With X[n] = sum_k cos(n(2k + 1)pi/64) S[k] (a 32-point DCT-II, X[32] = 0 and
// X[64 - n] = -X[n], X[64 + n] = -X[n]):
//   even age: W[j] =  X[16 + j] (j <= 16),  -X[48 - j] (j >= 17)
//   odd age:  W[j] = -X[16 - j] (j <= 16),  -X[j - 16] (j >= 17)
// So each slot is fully described by a[r] = X[16 + r] and b[r] = X[16 - r],
// r = 0..16 (a[16] = 0). Output j needs row j (j <= 16) or row 32 - j (j >= 17)
// of a for even ages and of b for odd ages. A new slot writes a into one
// buffer and b into the other at the newest column, and the buffers swap roles
// every slot: then all 16 values one output needs sit in one row of one buffer,
// and the signs go into the window. The columns rotate instead of shifting; the
// window is stored twice over per output so that a rotated run of 16 taps is
// contiguous.
//
// In memory a buffer (17 x 16 floats) holds rows 0..15 column by column
// (element [c][r] is row r of slot column c) and row 16 as its last 16 floats
// ([16][c]). One column then gives rows 0..15 as four vectors, which feed
// outputs 0..15 and, through the same rows, outputs 31..17, each lane its own
// output; only output 16 (row 16) is a sum across one vector.
//
// The DCT is the decimation-in-frequency butterfly (five stages for 32 points):
// even outputs are the half-size DCT of in[k] + in[N-1-k], odd outputs the sums
// of neighbouring outputs of the half-size DCT of (in[k] - in[N-1-k]) /
// (2cos((2k + 1)pi/2N)). The first stage is doubled (exact in binary floating
// point), so the outputs are 2X and the window carries 32767 / 2 = 16383.5.
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "mpegdec/decoder_state.h"
#include "mpegdec/synthesis_window.h"

namespace mpegdec {
namespace {

// Butterfly factors 1/(2cos((2k+1)pi/2N)): N = 32 at [0..15], 16 at [16..23],
// 8 at [24..27], 4 at [28..29], 2 at [30]. The top stage uses twice its values.
float gDctFactors[31];
float gDctTopFactors[16];
// Re-ordered window for output j: taps m = 0..15 scaled by 16383.5 with the
// buffer signs folded in, repeated at m + 16 for the rotation.
float gWindow[32][32];
// The same window by tap for vectors over outputs: gWindowLow[k][j] is output
// j's tap k (j = 0..15), gWindowHigh[k][j] output 32 - j's (j = 1..15; lane 0
// is 0, output 16 goes through gWindow).
float gWindowLow[32][16];
float gWindowHigh[32][16];

// Four floats in one vector register (GCC and Clang vector extension; SSE2 on
// x86-64, plain scalar code where the target has no vectors). The DCT runs on
// four time slots at once, one per lane; the windowing on four outputs at once.
typedef float Float4 __attribute__((vector_size(16)));
typedef int32_t Int4 __attribute__((vector_size(16)));
typedef int16_t Short4 __attribute__((vector_size(8)));

inline Float4 Load4(const float* p) {
  Float4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <int N>
inline void DctStep(const Float4* in, Float4* out) {
  if constexpr (N == 1) {
    out[0] = in[0];
  } else {
    constexpr int kHalf = N / 2;
    const float* factors = gDctFactors + (32 - N);
    Float4 even[kHalf], odd[kHalf], evenOut[kHalf], oddOut[kHalf];
    for (int k = 0; k < kHalf; ++k) {
      even[k] = in[k] + in[N - 1 - k];
      odd[k] = (in[k] - in[N - 1 - k]) * factors[k];
    }
    DctStep<kHalf>(even, evenOut);
    DctStep<kHalf>(odd, oddOut);
    for (int m = 0; m < kHalf - 1; ++m) {
      out[2 * m] = evenOut[m];
      out[2 * m + 1] = oddOut[m] + oddOut[m + 1];
    }
    out[N - 2] = evenOut[kHalf - 1];
    out[N - 1] = oddOut[kHalf - 1];
  }
}

// out[n] = 2 * sum_k in[k] cos(n(2k + 1)pi/64), n = 0..31, lane by lane.
inline void Dct32Doubled(const Float4* in, Float4* out) {
  Float4 even[16], odd[16], evenOut[16], oddOut[16];
  for (int k = 0; k < 16; ++k) {
    even[k] = (in[k] + in[31 - k]) * 2.0f;
    odd[k] = (in[k] - in[31 - k]) * gDctTopFactors[k];
  }
  DctStep<16>(even, evenOut);
  DctStep<16>(odd, oddOut);
  for (int m = 0; m < 15; ++m) {
    out[2 * m] = evenOut[m];
    out[2 * m + 1] = oddOut[m] + oddOut[m + 1];
  }
  out[30] = evenOut[15];
  out[31] = oddOut[15];
}

// Eight samples: clipping to -32768 .. 32767 (NaN ends up as -32768), then
// truncation toward zero.
inline void ToPcm8(const float* x, int16_t* pcm) {
#if defined(__SSE2__)
  // Truncation gives 0x80000000 for anything out of range (and NaN); only the
  // top needs clipping first, the saturating pack clips the bottom.
  const __m128 hi = _mm_set1_ps(32767.0f);
  __m128i a = _mm_cvttps_epi32(_mm_min_ps(hi, _mm_loadu_ps(x)));
  __m128i b = _mm_cvttps_epi32(_mm_min_ps(hi, _mm_loadu_ps(x + 4)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pcm), _mm_packs_epi32(a, b));
#else
  const Float4 lo = {-32768.0f, -32768.0f, -32768.0f, -32768.0f};
  const Float4 hi = {32767.0f, 32767.0f, 32767.0f, 32767.0f};
  for (int half = 0; half < 8; half += 4) {
    Float4 v = Load4(x + half);
    v = v > lo ? v : lo;
    v = v < hi ? v : hi;
    Short4 s = __builtin_convertvector(__builtin_convertvector(v, Int4), Short4);
    std::memcpy(pcm + half, &s, sizeof s);
  }
#endif
}

// Sum of w[c] * row[c] over 16 taps, as four partial sums of four.
inline float Dot16(const float* w, const float* row) {
  Float4 acc = Load4(w) * Load4(row);
  acc += Load4(w + 4) * Load4(row + 4);
  acc += Load4(w + 8) * Load4(row + 8);
  acc += Load4(w + 12) * Load4(row + 12);
  return (acc[0] + acc[2]) + (acc[1] + acc[3]);
}

// One slot of the state s: x[4 * n] is the doubled DCT output n (n = 0..31);
// writes the slot's 32 samples to pcm[0..31].
void WindowSlot(SynthesisState& s, const float* x, int16_t* pcm) {
  s.newest = (s.newest - 1) & 15;
  s.toggle ^= 1;
  float(*a)[16] = s.buffers[s.toggle];
  float(*b)[16] = s.buffers[s.toggle ^ 1];
  const int column = s.newest;
  for (int r = 0; r < 16; ++r) {
    a[column][r] = x[4 * (16 + r)];
    b[column][r] = x[4 * (16 - r)];
  }
  a[16][column] = 0.0f;
  b[16][column] = x[0];

  // Outputs 0..15 in low, 31..17 in high (lane j is output 32 - j).
  const int offset = 16 - column;
  Float4 low[4] = {};
  Float4 high[4] = {};
  for (int c = 0; c < 16; ++c) {
    const float* col = a[c];
    const float* wl = gWindowLow[offset + c];
    const float* wh = gWindowHigh[offset + c];
    for (int q = 0; q < 4; ++q) {
      Float4 v = Load4(col + 4 * q);
      low[q] += Load4(wl + 4 * q) * v;
      high[q] += Load4(wh + 4 * q) * v;
    }
  }
  // Reversed, high[q] holds outputs 29 - 4q .. 32 - 4q (output 32 is the
  // empty lane 0).
  float out[33];
  for (int q = 0; q < 4; ++q) {
    Float4 reversed = __builtin_shufflevector(high[q], high[q], 3, 2, 1, 0);
    std::memcpy(out + 4 * q, &low[q], sizeof low[q]);
    std::memcpy(out + 29 - 4 * q, &reversed, sizeof reversed);
  }
  out[16] = Dot16(&gWindow[16][offset], a[16]);
  for (int j = 0; j < 32; j += 8) ToPcm8(out + j, pcm + j);
}

// Where a channel's slots go in the staging buffer (one run of 576 per
// channel; the hand-off interleaves them).
inline int16_t* ChannelStaging(MpegDecoder& d, int channel) {
  return d.staging + (d.channels == 2 ? 576 * channel : 0);
}

}  // namespace

void BuildSynthesisTables() {
  const double pi = std::acos(-1.0);
  int offset = 0;
  for (int n = 32; n >= 2; n /= 2) {
    for (int k = 0; k < n / 2; ++k) {
      double c = 2.0 * std::cos((2 * k + 1) * pi / (2.0 * n));
      gDctFactors[offset + k] = static_cast<float>(1.0 / c);
      if (n == 32) gDctTopFactors[k] = static_cast<float>(2.0 / c);
    }
    offset += n / 2;
  }
  for (int j = 0; j < 32; ++j) {
    for (int m = 0; m < 16; ++m) {
      double sign = (j <= 16) ? ((m & 1) ? -1.0 : 1.0) : -1.0;
      float w = static_cast<float>(sign * SynthesisWindow(j + 32 * m) * 16383.5);
      gWindow[j][m] = w;
      gWindow[j][m + 16] = w;
    }
  }
  for (int k = 0; k < 32; ++k) {
    for (int j = 0; j < 16; ++j) {
      gWindowLow[k][j] = gWindow[j][k];
      gWindowHigh[k][j] = j == 0 ? 0.0f : gWindow[32 - j][k];
    }
  }
}

void ResetSynthesis(MpegDecoder& d, int player) {
  std::memset(d.synthesis[player], 0, sizeof d.synthesis[player]);
}

void SynthesiseSlot(MpegDecoder& d, int player, int channel, int t) {
  Float4 in[32], x[32];
  for (int k = 0; k < 32; ++k) in[k] = Float4{d.synthesisInput[kGranuleSamples * k + t], 0, 0, 0};
  Dct32Doubled(in, x);
  float lanes[32 * 4];
  std::memcpy(lanes, x, sizeof lanes);
  WindowSlot(d.synthesis[player][channel], lanes, ChannelStaging(d, channel) + 32 * t);
}

void SynthesiseFromMix(MpegDecoder& d, int player, int channel, int first) {
  SynthesisState& s = d.synthesis[player][channel];
  int16_t* pcm = ChannelStaging(d, channel);
  // Slots in groups of four (the DCT one per lane); the last group is slots
  // 14..17, of which 16 and 17 are new.
  for (int group = 0; group < kGranuleSamples; group += 4) {
    const int t0 = group + 4 <= kGranuleSamples ? group : kGranuleSamples - 4;
    Float4 in[32], x[32];
    for (int k = 0; k < 32; ++k) in[k] = Load4(&d.mix[channel][k][first + t0]);
    Dct32Doubled(in, x);
    float lanes[32 * 4];
    std::memcpy(lanes, x, sizeof lanes);
    for (int t = group; t < group + 4 && t < kGranuleSamples; ++t) {
      WindowSlot(s, lanes + (t - t0), pcm + 32 * t);
    }
  }
}

}  // namespace mpegdec
