// Alias reduction, IMDCT, windowing, overlap-add and frequency inversion.
//
// The 36-point IMDCT x[i] = sum X[k] cos(pi/72 (2i + 19)(2k + 1)) has only 18
// independent outputs: x[17 - i] = -x[i] for i = 0 to 8 and x[53 - i] = x[i]
// for i = 18 to 26, so x[9 .. 26] are computed by an 18 x 18 product and the
// rest mirrored. The 12-point one works the same way with 6 x 6.
#include "mpegdec/layer3_hybrid.h"

#include <cmath>
#include <cstring>

#include "mpegdec/layer3_tables.h"

namespace mpegdec {

namespace {

float gLongCos[18][20];  // [k][i - 9], two zero columns so rows fill whole vectors
float gShortCos[6][6];   // [k][i - 3]

}  // namespace

void BuildHybridTables() {
  const double pi = 3.14159265358979323846;
  for (int i = 0; i < 18; ++i) {
    for (int k = 0; k < 18; ++k) {
      gLongCos[k][i] = static_cast<float>(std::cos(pi / 72 * (2 * (i + 9) + 19) * (2 * k + 1)));
    }
  }
  for (int i = 0; i < 6; ++i) {
    for (int k = 0; k < 6; ++k) {
      gShortCos[k][i] = static_cast<float>(std::cos(pi / 24 * (2 * (i + 3) + 7) * (2 * k + 1)));
    }
  }
}

void AliasReduce(float* xr, int boundaries) {
  for (int sb = 0; sb < boundaries; ++sb) {
    float* lo = xr + 18 * sb + 17;
    float* hi = xr + 18 * (sb + 1);
    for (int i = 0; i < 8; ++i) {
      float a = lo[-i];
      float b = hi[i];
      lo[-i] = a * kL3AliasCs[i] - b * kL3AliasCa[i];
      hi[i] = b * kL3AliasCs[i] + a * kL3AliasCa[i];
    }
  }
}

void ImdctLong(const float* in, int blockType, float* out36) {
  // Column by column, so that the 18 sums run side by side.
  float mid[20] = {};
  for (int k = 0; k < 18; ++k) {
    float v = in[k];
    if (v == 0.0f) continue;
    for (int i = 0; i < 20; ++i) mid[i] += v * gLongCos[k][i];
  }
  float x[36];
  for (int i = 0; i < 18; ++i) x[i + 9] = mid[i];
  for (int i = 0; i < 9; ++i) x[i] = -x[17 - i];
  for (int i = 27; i < 36; ++i) x[i] = x[53 - i];
  const float* w = kL3Window[blockType & 3];
  for (int i = 0; i < 36; ++i) out36[i] = x[i] * w[i];
}

void ImdctShort(const float* in, float* out36) {
  std::memset(out36, 0, 36 * sizeof(float));
  for (int win = 0; win < 3; ++win) {
    const float* X = in + 6 * win;
    float y[12];
    for (int i = 0; i < 6; ++i) y[i + 3] = 0.0f;
    for (int k = 0; k < 6; ++k) {
      for (int i = 0; i < 6; ++i) y[i + 3] += X[k] * gShortCos[k][i];
    }
    for (int i = 0; i < 3; ++i) y[i] = -y[5 - i];
    for (int i = 9; i < 12; ++i) y[i] = y[17 - i];
    float* o = out36 + 6 + 6 * win;
    for (int i = 0; i < 12; ++i) o[i] += y[i] * kL3ShortWindow[i];
  }
}

void HybridSynthesis(const GranuleInfo& g, const float* xr, int subbandLimit, float (*overlap)[18], float* out) {
  const int type = g.window_switching_flag ? g.block_type : 0;
  const bool mixed = IsMixedBlock(g);
  if (subbandLimit < 2) subbandLimit = 2;
  if (subbandLimit > 32) subbandLimit = 32;
  float result[36];
  for (int sb = 0; sb < 32; ++sb) {
    float* o = out + 18 * sb;
    float* ov = overlap[sb];
    if (sb >= subbandLimit) {
      std::memcpy(o, ov, 18 * sizeof(float));
      std::memset(ov, 0, 18 * sizeof(float));
    } else {
      int bt = (mixed && sb < 2) ? 0 : type;
      if (bt == 2) {
        ImdctShort(xr + 18 * sb, result);
      } else {
        ImdctLong(xr + 18 * sb, bt, result);
      }
      for (int i = 0; i < 18; ++i) {
        o[i] = result[i] + ov[i];
        ov[i] = result[18 + i];
      }
    }
    if (sb & 1) {
      for (int i = 1; i < 18; i += 2) o[i] = -o[i];
    }
  }
}

}  // namespace mpegdec
