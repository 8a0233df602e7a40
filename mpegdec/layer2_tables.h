// Layer II tables of ISO/IEC 11172-3 Annex B and ISO/IEC 13818-3: bit
// allocation tables, quantisation classes and scalefactors.
#pragma once

#include <cstdint>

#include "mpegdec/decoder_state.h"

namespace mpegdec {

// One quantisation class (ISO/IEC 11172-3 Table 3-B.4). Class 0 has no samples.
struct QuantClass {
  int32_t levels;       // number of steps
  int32_t codeBits;     // bits of one code word (three samples when grouped)
  int32_t grouped;      // 1 for 3, 5 and 9 levels
  double c;             // the standard's C
  double d;             // the standard's D
  int32_t sampleBits;   // bits one sample's code occupies (b)
};
constexpr int kQuantClasses = 18;
extern const QuantClass kQuantClassTable[kQuantClasses];

// Allocation of one subband: nbal bits, and the class each code selects.
struct AllocationRow {
  int32_t nbal;
  uint8_t classes[16];
};

// One bit allocation table: sblimit subbands, each with its row.
struct AllocationTable {
  int32_t sblimit;
  const AllocationRow* rows[kSubbands];
};

extern const AllocationTable kAllocation2a;   // 11172-3 Table 3-B.2a, 27 subbands
extern const AllocationTable kAllocation2b;   // 11172-3 Table 3-B.2b, 30 subbands
extern const AllocationTable kAllocation2c;   // 11172-3 Table 3-B.2c, 8 subbands
extern const AllocationTable kAllocation2d;   // 11172-3 Table 3-B.2d, 12 subbands
extern const AllocationTable kAllocationLsf;  // 13818-3, 30 subbands

// The table for a header, or null for a per-channel bitrate the standard does
// not allow (for ID 1). perChannelKbps is the bitrate of one channel.
const AllocationTable* SelectAllocationTable(int id, int samplingFrequency,
                                             int perChannelKbps);

}  // namespace mpegdec
