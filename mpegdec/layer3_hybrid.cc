// Alias reduction, IMDCT, windowing, overlap-add and frequency inversion.
//
// The 36-point IMDCT x[i] = sum X[k] cos(pi/72 (2i + 19)(2k + 1)) is the
// 18-point DCT-IV Y[n] = sum X[k] cos(pi/72 (2n + 1)(2k + 1)) read at n = i + 9,
// with Y[35 - n] = -Y[n] and Y[n + 36] = -Y[n]:
//   x[0..8] = Y[9..17], x[9..26] = -Y[17..0], x[27..35] = -Y[0..8].
// The DCT-IV is computed as
//   Y[n] = C[n] / (2cos(pi (2n + 1) / 72)),  C = DCT-III of Z[k] = X[k] + X[k - 1]
// (from 2cos(a/2)cos(a(k + 1/2)) = cos(ak) + cos(a(k + 1))), and the 18-point
// DCT-III C[n] = sum Z[k] cos(pi k (2n + 1) / 36) splits the same way into its
// even lines, a 9-point DCT-III of Z[2m], and its odd lines, a 9-point DCT-III
// of Z[2m + 1] + Z[2m - 1] divided by 2cos(pi (2n + 1) / 36):
//   C[n] = E[n] + O[n], C[17 - n] = E[n] - O[n], n = 0..8.
// The 9-point DCT-III pairs outputs n and 8 - n (even inputs add, odd ones
// subtract) and needs only cos(k pi / 18), k = 1..8, of which cos(pi / 3) is
// 1/2 and cos(pi / 6) is sqrt(3)/2.
//
// The 12-point IMDCT is the 6-point DCT-IV read at n = i + 3 (y[0..2] =
// Y[3..5], y[3..8] = -Y[5..0], y[9..11] = -Y[0..2]), computed by the same
// steps with two 3-point DCT-IIIs.
#include "mpegdec/layer3_hybrid.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "mpegdec/layer3_tables.h"

namespace mpegdec {

namespace {

// cos(k pi / 18) for k = 0..8.
float gCos18[9];
// 1 / (2cos(pi (2n + 1) / 36)), n = 0..8, and 1 / (2cos(pi (2n + 1) / 72)),
// n = 0..17.
float gTwiddle9[9];
float gTwiddle18[18];
// 1 / (2cos(pi (2n + 1) / 12)), n = 0..2, and 1 / (2cos(pi (2n + 1) / 24)),
// n = 0..5.
float gTwiddle3[3];
float gTwiddle6[6];

constexpr float kHalfSqrt3 = 0.866025403784438647f;

// Four floats in one vector register (GCC and Clang vector extension; SSE2 on
// x86-64, plain scalar code where the target has no vectors): the transforms
// below run on float for one subband and on Float4 for four at once, one per
// lane, with the same operations in the same order.
typedef float Float4 __attribute__((vector_size(16)));

// e[n] = sum over m = 0..8 of a[m] cos(pi m (2n + 1) / 18), n = 0..8.
template <typename T>
inline void Dct3Of9(const T* a, T* e) {
  const float c1 = gCos18[1], c2 = gCos18[2], c4 = gCos18[4];
  const float c5 = gCos18[5], c7 = gCos18[7], c8 = gCos18[8];
  const T a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3], a4 = a[4];
  const T a5 = a[5], a6 = a[6], a7 = a[7], a8 = a[8];
  const T half6 = 0.5f * a6;
  const T s3 = kHalfSqrt3 * a3;

  T even = a0 + a2 * c2 + a4 * c4 + half6 + a8 * c8;
  T odd = a1 * c1 + s3 + a5 * c5 + a7 * c7;
  e[0] = even + odd;
  e[8] = even - odd;

  even = a0 + 0.5f * (a2 - a4 - a8) - a6;
  odd = kHalfSqrt3 * (a1 - a5 - a7);
  e[1] = even + odd;
  e[7] = even - odd;

  even = a0 - a2 * c8 - a4 * c2 + half6 + a8 * c4;
  odd = a1 * c5 - s3 - a5 * c7 + a7 * c1;
  e[2] = even + odd;
  e[6] = even - odd;

  even = a0 - a2 * c4 + a4 * c8 + half6 - a8 * c2;
  odd = a1 * c7 - s3 + a5 * c1 - a7 * c5;
  e[3] = even + odd;
  e[5] = even - odd;

  e[4] = a0 - a2 + a4 - a6 + a8;
}

// y[n] = sum over k = 0..17 of x[k] cos(pi (2n + 1)(2k + 1) / 72).
template <typename T>
inline void Dct4Of18(const T* x, T* y) {
  T evenIn[9], oddIn[9], even[9], odd[9];
  // Z[k] = x[k] + x[k - 1]; evenIn[m] = Z[2m]; oddIn[m] = Z[2m + 1] + Z[2m - 1].
  evenIn[0] = x[0];
  T prevOdd = T{};
  for (int m = 0; m < 9; ++m) {
    if (m > 0) evenIn[m] = x[2 * m] + x[2 * m - 1];
    T z = x[2 * m + 1] + x[2 * m];
    oddIn[m] = z + prevOdd;
    prevOdd = z;
  }
  Dct3Of9(evenIn, even);
  Dct3Of9(oddIn, odd);
  for (int n = 0; n < 9; ++n) {
    T o = odd[n] * gTwiddle9[n];
    y[n] = (even[n] + o) * gTwiddle18[n];
    y[17 - n] = (even[n] - o) * gTwiddle18[17 - n];
  }
}

// y[n] = sum over k = 0..5 of x[k] cos(pi (2n + 1)(2k + 1) / 24).
inline void Dct4Of6(const float* x, float* y) {
  const float z0 = x[0], z1 = x[1] + x[0], z2 = x[2] + x[1];
  const float z3 = x[3] + x[2], z4 = x[4] + x[3], z5 = x[5] + x[4];
  // 3-point DCT-IIIs of (z0, z2, z4) and (z1, z1 + z3, z3 + z5).
  const float w1 = z1 + z3, w2 = z3 + z5;
  const float e0 = z0 + 0.5f * z4, e1 = kHalfSqrt3 * z2;
  const float o0 = z1 + 0.5f * w2, o1 = kHalfSqrt3 * w1;
  const float even[3] = {e0 + e1, z0 - z4, e0 - e1};
  const float odd[3] = {(o0 + o1) * gTwiddle3[0], (z1 - w2) * gTwiddle3[1], (o0 - o1) * gTwiddle3[2]};
  for (int n = 0; n < 3; ++n) {
    y[n] = (even[n] + odd[n]) * gTwiddle6[n];
    y[5 - n] = (even[n] - odd[n]) * gTwiddle6[5 - n];
  }
}

}  // namespace

void BuildHybridTables() {
  const double pi = 3.14159265358979323846;
  for (int k = 0; k < 9; ++k) gCos18[k] = static_cast<float>(std::cos(k * pi / 18));
  for (int n = 0; n < 9; ++n) gTwiddle9[n] = static_cast<float>(0.5 / std::cos(pi * (2 * n + 1) / 36));
  for (int n = 0; n < 18; ++n) gTwiddle18[n] = static_cast<float>(0.5 / std::cos(pi * (2 * n + 1) / 72));
  for (int n = 0; n < 3; ++n) gTwiddle3[n] = static_cast<float>(0.5 / std::cos(pi * (2 * n + 1) / 12));
  for (int n = 0; n < 6; ++n) gTwiddle6[n] = static_cast<float>(0.5 / std::cos(pi * (2 * n + 1) / 24));
}

void AliasReduce(float* xr, int boundaries) {
  // Butterfly i pairs a = lo[-i] with b = hi[i], i = 0..7: four at a time, the
  // lower side read and written reversed.
  Float4 cs[2], ca[2];
  std::memcpy(cs, kL3AliasCs, sizeof cs);
  std::memcpy(ca, kL3AliasCa, sizeof ca);
  for (int sb = 0; sb < boundaries; ++sb) {
    float* lo = xr + 18 * sb + 17;
    float* hi = xr + 18 * (sb + 1);
    for (int h = 0; h < 2; ++h) {
      Float4 a, b;
      std::memcpy(&a, lo - 3 - 4 * h, sizeof a);
      std::memcpy(&b, hi + 4 * h, sizeof b);
      a = __builtin_shufflevector(a, a, 3, 2, 1, 0);
      Float4 newA = a * cs[h] - b * ca[h];
      Float4 newB = b * cs[h] + a * ca[h];
      newA = __builtin_shufflevector(newA, newA, 3, 2, 1, 0);
      std::memcpy(lo - 3 - 4 * h, &newA, sizeof newA);
      std::memcpy(hi + 4 * h, &newB, sizeof newB);
    }
  }
}

void ImdctLong(const float* in, int blockType, float* out36) {
  float y[18];
  Dct4Of18(in, y);
  const float* w = kL3Window[blockType & 3];
  for (int i = 0; i < 9; ++i) {
    out36[i] = y[9 + i] * w[i];
    out36[9 + i] = -y[17 - i] * w[9 + i];
    out36[18 + i] = -y[8 - i] * w[18 + i];
    out36[27 + i] = -y[i] * w[27 + i];
  }
}

void ImdctShort(const float* in, float* out36) {
  std::memset(out36, 0, 36 * sizeof(float));
  for (int win = 0; win < 3; ++win) {
    float y[6];
    Dct4Of6(in + 6 * win, y);
    float* o = out36 + 6 + 6 * win;
    const float* w = kL3ShortWindow;
    for (int i = 0; i < 3; ++i) {
      o[i] += y[3 + i] * w[i];
      o[3 + i] += -y[5 - i] * w[3 + i];
      o[6 + i] += -y[2 - i] * w[6 + i];
      o[9 + i] += -y[i] * w[9 + i];
    }
  }
}

namespace {

bool IsSilent(const float* x) {
  uint32_t any = 0;
  for (int i = 0; i < 18; ++i) {
    uint32_t bits;
    std::memcpy(&bits, &x[i], sizeof bits);
    any |= bits << 1;  // +0 and -0 alike
  }
  return any == 0;
}

// The long-block path of HybridSynthesis for subbands sb .. sb + 3 (sb a
// multiple of 4): xr and out at subband sb, overlap its four rows.
void LongFour(const float* xr, const float* w, int sb, float (*overlap)[18], float* out) {
  Float4 x[18], y4[18];
  for (int k = 0; k < 18; ++k) x[k] = Float4{xr[k], xr[18 + k], xr[36 + k], xr[54 + k]};
  Dct4Of18(x, y4);
  float y[18][4];
  std::memcpy(y, y4, sizeof y);
  for (int l = 0; l < 4; ++l) {
    float* o = out + 18 * l;
    float* ov = overlap[l];
    for (int i = 0; i < 9; ++i) {
      o[i] = ov[i] + y[9 + i][l] * w[i];
      o[9 + i] = ov[9 + i] - y[17 - i][l] * w[9 + i];
      ov[i] = -y[8 - i][l] * w[18 + i];
      ov[9 + i] = -y[i][l] * w[27 + i];
    }
    if ((sb + l) & 1) {
      for (int i = 1; i < 18; i += 2) o[i] = -o[i];
    }
  }
}

}  // namespace

void HybridSynthesis(const GranuleInfo& g, const float* xr, int subbandLimit, float (*overlap)[18], float* out) {
  const int type = g.window_switching_flag ? g.block_type : 0;
  // The mixed flag puts the two lowest subbands on the normal long window,
  // whatever the block type of the rest.
  const bool mixed = g.window_switching_flag && g.mixed_block_flag;
  if (subbandLimit < 2) subbandLimit = 2;
  if (subbandLimit > 32) subbandLimit = 32;
  // A subband of zero lines transforms to zeros, so it takes the same path as
  // those above the limit.
  while (subbandLimit > 2 && IsSilent(xr + 18 * (subbandLimit - 1))) --subbandLimit;
  float y[18];
  for (int sb = 0; sb < 32; ++sb) {
    float* o = out + 18 * sb;
    float* ov = overlap[sb];
    const int bt = (mixed && sb < 2) ? 0 : type;
    if (bt != 2 && bt == type && (sb & 3) == 0 && sb + 4 <= subbandLimit) {
      // Four long subbands of one window at once: the same samples as below.
      LongFour(xr + 18 * sb, kL3Window[bt], sb, overlap + sb, o);
      sb += 3;
      continue;
    }
    if (sb >= subbandLimit) {
      std::memcpy(o, ov, 18 * sizeof(float));
      std::memset(ov, 0, 18 * sizeof(float));
    } else if (bt != 2) {
      // x[0..8] = Y[9..17], x[9..26] = -Y[17..0], x[27..35] = -Y[0..8].
      Dct4Of18(xr + 18 * sb, y);
      const float* w = kL3Window[bt];
      for (int i = 0; i < 9; ++i) {
        o[i] = ov[i] + y[9 + i] * w[i];
        o[9 + i] = ov[9 + i] - y[17 - i] * w[9 + i];
        ov[i] = -y[8 - i] * w[18 + i];
        ov[9 + i] = -y[i] * w[27 + i];
      }
    } else {
      // Short windows take the previous granule's overlap at outputs 0 to 11
      // only; outputs 12 to 17 are the first two windows alone. After a start
      // window or short windows that overlap is zero there anyway; it is not
      // where a normal long window comes right before short windows (subbands
      // 0 and 1 after a mixed block), and there the reference output drops it.
      float result[36];
      ImdctShort(xr + 18 * sb, result);
      for (int i = 0; i < 12; ++i) o[i] = result[i] + ov[i];
      for (int i = 12; i < 18; ++i) o[i] = result[i];
      for (int i = 0; i < 18; ++i) ov[i] = result[18 + i];
    }
    if (sb & 1) {
      for (int i = 1; i < 18; i += 2) o[i] = -o[i];
    }
  }
}

}  // namespace mpegdec
