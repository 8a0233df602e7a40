// Layer III tables: the fixed ones as ISO/IEC 11172-3 and 13818-3 give them,
// and the ones L3BuildTables computes at initialisation.
#include "mpegdec/layer3_tables.h"

#include <cmath>

namespace mpegdec {

const L3BandTable kL3Bands[6] = {
    // ID 0, 22.05 kHz
    {{0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
     {0, 4, 8, 12, 18, 24, 32, 42, 56, 74, 100, 132, 174, 192}},
    // ID 0, 24 kHz
    {{0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 114, 136, 162, 194, 232, 278, 332, 394, 464, 540, 576},
     {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 136, 180, 192}},
    // ID 0, 16 kHz
    {{0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
     {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192}},
    // ID 1, 44.1 kHz
    {{0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 52, 62, 74, 90, 110, 134, 162, 196, 238, 288, 342, 418, 576},
     {0, 4, 8, 12, 16, 22, 30, 40, 52, 66, 84, 106, 136, 192}},
    // ID 1, 48 kHz
    {{0, 4, 8, 12, 16, 20, 24, 30, 36, 42, 50, 60, 72, 88, 106, 128, 156, 190, 230, 276, 330, 384, 576},
     {0, 4, 8, 12, 16, 22, 28, 38, 50, 64, 80, 100, 126, 192}},
    // ID 1, 32 kHz
    {{0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 54, 66, 82, 102, 126, 156, 194, 240, 296, 364, 448, 550, 576},
     {0, 4, 8, 12, 16, 22, 30, 42, 58, 78, 104, 138, 180, 192}},
};

// The column is scalefac_compress, row 0 gives slen1 and row 1 gives slen2; value 11, for
// instance, gives slen1 3 and slen2 1.
const uint8_t kL3Slen[2][16] = {{0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4},
                                {0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3}};

// In every row the long partitions sum to 21 bands, the short ones to 36 (12 bands times 3
// windows) and the mixed ones to 33; a 0 marks a partition that row does not use.
const uint8_t kL3NrOfSfb[6][3][4] = {
    {{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},
    {{6, 5, 7, 3}, {9, 9, 12, 6}, {6, 9, 12, 6}},
    {{11, 10, 0, 0}, {18, 18, 0, 0}, {15, 18, 0, 0}},
    {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}},
    {{6, 6, 6, 3}, {12, 9, 9, 6}, {6, 12, 9, 6}},
    {{8, 8, 5, 0}, {15, 12, 9, 0}, {6, 18, 9, 0}},
};

// Only bands 11 to 20 get a non-zero addition; the last band gets none.
const uint8_t kL3Pretab[kL3LongBands] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 3, 2, 0};

const float kL3PowQuarter[4] = {1.0f, 1.18920711500272f, 1.41421356237310f, 1.68179283050743f};

// The computed tables are zero until L3BuildTables runs.
uint16_t kL3Reorder[6][576];
float kL3Pow43[kL3Pow43Size];
float kL3Window[4][36];
float kL3ShortWindow[12];
float kL3IntensityLeft[7];
float kL3IntensityRight[7];
float kL3IntensityIo[2][32];
float kL3AliasCs[8];
float kL3AliasCa[8];

// Writes only the non-const tables, and the same values every time, which is why a second call
// changes nothing.
void L3BuildTables() {
  const double pi = 3.14159265358979323846;
  for (int t = 0; t < 6; ++t) {
    const int16_t* s = kL3Bands[t].shortStart;
    for (int b = 0; b < kL3ShortBands; ++b) {
      int width = s[b + 1] - s[b];
      for (int w = 0; w < 3; ++w) {
        for (int j = 0; j < width; ++j) {
          int pos = 3 * s[b] + w * width + j;
          int line = s[b] + j;
          // line / 6 is the subband, because each window has 6 lines per subband, and line % 6 is
          // the place within it. The 13 bands times 3 windows cover all 576 positions.
          kL3Reorder[t][pos] = static_cast<uint16_t>(18 * (line / 6) + 6 * w + line % 6);
        }
      }
    }
  }
  const float exponent = 4.0f / 3.0f;
  for (int q = 0; q < kL3Pow43Size; ++q) kL3Pow43[q] = std::pow(static_cast<float>(q), exponent);

  for (int i = 0; i < 36; ++i) kL3Window[0][i] = static_cast<float>(std::sin(pi / 36 * (i + 0.5)));
  // Start window: the long rise, six ones, the short fall, then six zeros.
  for (int i = 0; i < 18; ++i) kL3Window[1][i] = kL3Window[0][i];
  for (int i = 18; i < 24; ++i) kL3Window[1][i] = 1.0f;
  for (int i = 24; i < 30; ++i) kL3Window[1][i] = static_cast<float>(std::sin(pi / 12 * (i - 18 + 0.5)));
  for (int i = 30; i < 36; ++i) kL3Window[1][i] = 0.0f;
  // Stop window: the mirror image of the start window.
  for (int i = 0; i < 6; ++i) kL3Window[3][i] = 0.0f;
  for (int i = 6; i < 12; ++i) kL3Window[3][i] = static_cast<float>(std::sin(pi / 12 * (i - 6 + 0.5)));
  for (int i = 12; i < 18; ++i) kL3Window[3][i] = 1.0f;
  for (int i = 18; i < 36; ++i) kL3Window[3][i] = kL3Window[0][i];
  for (int i = 0; i < 36; ++i) kL3Window[2][i] = 0.0f;
  for (int i = 0; i < 12; ++i) kL3ShortWindow[i] = static_cast<float>(std::sin(pi / 12 * (i + 0.5)));

  for (int p = 0; p < 7; ++p) {
    // p = 6 is set apart because tan(pi / 2) has no finite value; t = 0 there puts everything on
    // the left. At p = 3, tan(pi / 4) = 1, so both factors are 0.5.
    double t = p == 6 ? 0.0 : 1.0 / (1.0 + std::tan(p * pi / 12));
    kL3IntensityLeft[p] = static_cast<float>(1.0 - t);
    kL3IntensityRight[p] = static_cast<float>(t);
  }
  for (int k = 0; k < 32; ++k) {
    // Row 0 is powers of 2^(-1/4) and row 1 powers of 2^(-1/2); at k = 4 they give 0.5 and 0.25.
    kL3IntensityIo[0][k] = static_cast<float>(std::pow(2.0, -0.25 * k));
    kL3IntensityIo[1][k] = static_cast<float>(std::pow(2.0, -0.5 * k));
  }
  const double c[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
  for (int i = 0; i < 8; ++i) {
    // Dividing by sqrt(1 + c^2) makes cs^2 + ca^2 = 1, and ca keeps the (negative) sign of c.
    double d = std::sqrt(1.0 + c[i] * c[i]);
    kL3AliasCs[i] = static_cast<float>(1.0 / d);
    kL3AliasCa[i] = static_cast<float>(c[i] / d);
  }
}

}  // namespace mpegdec
