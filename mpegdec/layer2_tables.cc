// Layer II tables, written from ISO/IEC 11172-3 Annex B (Tables 3-B.2a to
// 3-B.2d and 3-B.4) and the Layer II allocation table of ISO/IEC 13818-3.
#include "mpegdec/layer2_tables.h"

#include <cstddef>

namespace mpegdec {

// Index 0 is "no allocation"; 1 to 17 are the classes of Table 3-B.4.
const QuantClass kQuantClassTable[kQuantClasses] = {
    {0, 0, 0, 0.0, 0.0, 0},
    {3, 5, 1, 1.33333333333, 0.50000000000, 2},
    {5, 7, 1, 1.60000000000, 0.50000000000, 3},
    {7, 3, 0, 1.14285714286, 0.25000000000, 3},
    {9, 10, 1, 1.77777777777, 0.50000000000, 4},
    {15, 4, 0, 1.06666666666, 0.12500000000, 4},
    {31, 5, 0, 1.03225806452, 0.06250000000, 5},
    {63, 6, 0, 1.01587301587, 0.03125000000, 6},
    {127, 7, 0, 1.00787401575, 0.01562500000, 7},
    {255, 8, 0, 1.00392156863, 0.00781250000, 8},
    {511, 9, 0, 1.00195694716, 0.00390625000, 9},
    {1023, 10, 0, 1.00097751711, 0.00195312500, 10},
    {2047, 11, 0, 1.00048851979, 0.00097656250, 11},
    {4095, 12, 0, 1.00024420024, 0.00048828125, 12},
    {8191, 13, 0, 1.00012208522, 0.00024414063, 13},
    {16383, 14, 0, 1.00006103888, 0.00012207031, 14},
    {32767, 15, 0, 1.00003051851, 0.00006103516, 15},
    {65535, 16, 0, 1.00001525902, 0.00003051758, 16},
};

namespace {

// Class indices by number of levels: 3:1 5:2 7:3 9:4 15:5 31:6 63:7 127:8
// 255:9 511:10 1023:11 2047:12 4095:13 8191:14 16383:15 32767:16 65535:17.

// 3-B.2a/b subbands 0-2: 3, 7, 15, 31, ..., 65535.
constexpr AllocationRow kRowLow = {4, {0, 1, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}};
// 3-B.2a/b subbands 3-10: 3, 5, 7, 9, 15, ..., 8191, 65535.
constexpr AllocationRow kRowMid = {4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17}};
// 3-B.2a/b subbands 11-22: 3, 5, 7, 9, 15, 31, 65535.
constexpr AllocationRow kRowHigh = {3, {0, 1, 2, 3, 4, 5, 6, 17}};
// 3-B.2a/b subbands 23 and up: 3, 5, 65535.
constexpr AllocationRow kRowTop = {2, {0, 1, 2, 17}};
// 3-B.2c/d subbands 0-1: 3, 5, 9, 15, 31, ..., 32767.
constexpr AllocationRow kRowNarrowLow = {4, {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
// 3-B.2c/d subbands 2 and up, and 13818-3 subbands 4-10: 3, 5, 9, 15, 31, 63, 127.
constexpr AllocationRow kRowNarrowHigh = {3, {0, 1, 2, 4, 5, 6, 7, 8}};
// 13818-3 subbands 0-3: 3, 5, 7, 9, 15, 31, ..., 16383.
constexpr AllocationRow kRowLsfLow = {4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}};
// 13818-3 subbands 11-29: 3, 5, 9.
constexpr AllocationRow kRowLsfHigh = {2, {0, 1, 2, 4}};

}  // namespace

namespace {

// A table from runs of subbands that share a row.
struct Run {
  // Number of consecutive subbands that take this row; the counts of one table's runs add up to
  // its sblimit.
  int32_t count;
  const AllocationRow* row;
};

// Lays the runs down in order from subband 0, so a table's rows follow the order of its runs.
template <size_t kRuns>
constexpr AllocationTable MakeTable(const Run (&runs)[kRuns]) {
  // Value-initialised, so every row past sblimit stays null; DecodeLayer2 reads rows only below
  // sblimit.
  AllocationTable table{};
  int32_t sb = 0;
  for (const Run& run : runs) {
    // sb indexes rows directly, so a table's run counts must not sum to more than kSubbands.
    for (int32_t i = 0; i < run.count; ++i) table.rows[sb++] = run.row;
  }
  // The subband total, e.g. 3 + 8 + 12 + 4 = 27 for Table 3-B.2a.
  table.sblimit = sb;
  return table;
}

// 3-B.2a and 3-B.2b differ only in the last run of kRowTop, 4 or 7 subbands, which gives 27 or 30.
constexpr Run kRuns2a[] = {{3, &kRowLow}, {8, &kRowMid}, {12, &kRowHigh}, {4, &kRowTop}};
constexpr Run kRuns2b[] = {{3, &kRowLow}, {8, &kRowMid}, {12, &kRowHigh}, {7, &kRowTop}};
constexpr Run kRuns2c[] = {{2, &kRowNarrowLow}, {6, &kRowNarrowHigh}};
constexpr Run kRuns2d[] = {{2, &kRowNarrowLow}, {10, &kRowNarrowHigh}};
// 4 + 7 + 19 = 30 subbands; the middle run reuses the narrow row of 3-B.2c/d.
constexpr Run kRunsLsf[] = {{4, &kRowLsfLow}, {7, &kRowNarrowHigh}, {19, &kRowLsfHigh}};

}  // namespace

const AllocationTable kAllocation2a = MakeTable(kRuns2a);
const AllocationTable kAllocation2b = MakeTable(kRuns2b);
const AllocationTable kAllocation2c = MakeTable(kRuns2c);
const AllocationTable kAllocation2d = MakeTable(kRuns2d);
const AllocationTable kAllocationLsf = MakeTable(kRunsLsf);

// With ID 0 one table serves every bitrate. Otherwise the per-channel bitrate picks a group of
// tables, and the sampling frequency index picks within the group.
const AllocationTable* SelectAllocationTable(int id, int samplingFrequency, int perChannelKbps) {
  if (id == 0) return &kAllocationLsf;
  switch (perChannelKbps) {
    case 32:
    case 48:
      // Index 2 (32 kHz) takes the 12-subband 3-B.2d; the other frequencies take the 8-subband
      // 3-B.2c.
      return samplingFrequency == 2 ? &kAllocation2d : &kAllocation2c;
    case 56:
    case 64:
    case 80:
      return &kAllocation2a;
    case 96:
    case 112:
    case 128:
    case 160:
    case 192:
      // Index 1 (48 kHz) keeps 27 subbands; the others take 30. For example, 44.1 kHz stereo at
      // 192 kbps gives 96 per channel and 3-B.2b.
      return samplingFrequency == 1 ? &kAllocation2a : &kAllocation2b;
    default:
      // Any other value lands here. For example, mono at 384 kbps passes 384. DecodeLayer2 then
      // reads no allocation and adds nothing to the mix.
      return nullptr;
  }
}

}  // namespace mpegdec
