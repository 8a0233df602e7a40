// Huffman decoding of part 3 on hand-written bits: values whose codes run past
// the granule's part 3 bits (a damaged granule) are not kept; regions start
// at the long band boundaries of the frame's sampling frequency.
#include "mpegdec/layer3_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "mpegdec/test_streams.h"

namespace mpegdec {
namespace {

using mpegdec_test::BitWriter;

struct Pair {
  int x, y;
};

// Decodes bits (from the start of a ring of zeros) as one long-block granule
// whose big values are all in region 0, coded with `table`.
std::vector<int32_t> Decode(const BitWriter& w, int table, int bigValues, int part3Bits,
                            int* lines) {
  static uint8_t ring[kRingBytes];
  std::fill(ring, ring + kRingBytes, 0);
  std::copy(w.bytes.begin(), w.bytes.end(), ring);
  GranuleInfo g{};
  g.big_values = bigValues;
  g.table_select[0] = table;
  g.region0_count = 15;  // region 1 starts at line 238, past the big values
  g.region1_count = 7;
  RingReader reader{ring, 0};
  std::vector<int32_t> q(kL3SpectrumSize, 99);
  *lines = DecodeSpectrum(reader, part3Bits, g, kL3Bands[0], 1, q.data());
  return q;
}

TEST(Layer3Spectrum, PairRunningPastThePart3BitsIsDropped) {
  // Table 1: (1, 0) is 01, (1, 1) is 000; each non-zero value takes a sign.
  BitWriter w;
  w.Put(0b01, 2);
  w.Put(1, 1);  // (-1, 0): bits 0 to 2
  w.Put(0b000, 3);
  w.Put(0b01, 2);  // (1, -1): bits 3 to 7
  int lines = 0;
  std::vector<int32_t> q = Decode(w, 1, 2, 8, &lines);
  EXPECT_EQ(lines, 4);
  EXPECT_EQ(q[0], -1);
  EXPECT_EQ(q[1], 0);
  EXPECT_EQ(q[2], 1);
  EXPECT_EQ(q[3], -1);

  // Five bits: the second pair ends at bit 7, past them.
  q = Decode(w, 1, 2, 5, &lines);
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(q[0], -1);
  for (int i = 1; i < 576; ++i) ASSERT_EQ(q[i], 0) << i;
}

TEST(Layer3Spectrum, EscapedPairRunningPastThePart3BitsIsDropped) {
  // Table 16 (linbits 1): (1, 1) is 0100; (0, 15) is 000010001, then the
  // linbit, then the sign of y.
  BitWriter w;
  w.Put(0b0100, 4);
  w.Put(0b01, 2);  // (1, -1): bits 0 to 5
  w.Put(0b000010001, 9);
  w.Put(1, 1);
  w.Put(0, 1);  // (0, 16): bits 6 to 16
  int lines = 0;
  std::vector<int32_t> q = Decode(w, 16, 2, 17, &lines);
  EXPECT_EQ(lines, 4);
  EXPECT_EQ(q[0], 1);
  EXPECT_EQ(q[1], -1);
  EXPECT_EQ(q[2], 0);
  EXPECT_EQ(q[3], 16);

  q = Decode(w, 16, 2, 16, &lines);
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(q[0], 1);
  EXPECT_EQ(q[1], -1);
  for (int i = 2; i < 576; ++i) ASSERT_EQ(q[i], 0) << i;
}

TEST(Layer3Spectrum, WindowSwitchingRegion1Starts) {
  // Region 0 codes zeros (table 0); region 1 (table 1) starts at line 36 in
  // short and mixed blocks of both IDs, at long band 8 for block types 1 and
  // 3 (line 54 for ID 0 at 22.05 kHz). The bits hold one pair (1, 0): it
  // lands on the first line of region 1.
  BitWriter w;
  w.Put(0b01, 2);
  w.Put(0, 1);
  struct {
    int id, table, blockType, mixed, firstLine;
  } const cases[] = {
      {1, 3, 2, 0, 36}, {1, 3, 2, 1, 36}, {1, 3, 1, 0, 36},
      {0, 0, 2, 0, 36}, {0, 0, 2, 1, 36}, {0, 0, 3, 0, 54},
  };
  static uint8_t ring[kRingBytes];
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " " << c.blockType << " " << c.mixed);
    std::fill(ring, ring + kRingBytes, 0);
    std::copy(w.bytes.begin(), w.bytes.end(), ring);
    GranuleInfo g{};
    g.window_switching_flag = 1;
    g.block_type = c.blockType;
    g.mixed_block_flag = c.mixed;
    g.big_values = c.firstLine / 2 + 1;
    g.table_select[0] = 0;
    g.table_select[1] = 1;
    RingReader reader{ring, 0};
    std::vector<int32_t> q(kL3SpectrumSize, 99);
    DecodeSpectrum(reader, 3, g, kL3Bands[c.table], c.id, q.data());
    for (int i = 0; i < c.firstLine + 2; ++i) ASSERT_EQ(q[i], i == c.firstLine ? 1 : 0) << i;
  }
}

TEST(Layer3Spectrum, RegionsStartAtTheLongBandBoundariesOf24kHz) {
  // ID 0 at 24 kHz: long band 14 starts at line 162, band 18 at line 332 (band
  // 17 is 54 lines wide). Region 0 (table 0) codes zeros, region 1 (table 1)
  // runs from band 14 up to band 18: the zero pairs below line 330 and one
  // (1, -1) pair at lines 330 and 331, both still in region 1. Region 2
  // (table 0) holds no line then; starting it at 330 would read the pair as
  // zeros and leave its bits unread.
  BitWriter w;
  for (int line = 162; line < 330; line += 2) w.Put(1, 1);  // (0, 0)
  w.Put(0b000, 3);
  w.Put(0b01, 2);  // (1, -1)
  const int part3Bits = 84 + 5;
  static uint8_t ring[kRingBytes];
  std::fill(ring, ring + kRingBytes, 0);
  std::copy(w.bytes.begin(), w.bytes.end(), ring);
  GranuleInfo g{};
  g.big_values = 166;
  g.table_select[0] = 0;
  g.table_select[1] = 1;
  g.table_select[2] = 0;
  g.region0_count = 13;
  g.region1_count = 3;
  ASSERT_EQ(kL3Bands[1].longStart[14], 162);
  ASSERT_EQ(kL3Bands[1].longStart[18], 332);
  RingReader reader{ring, 0};
  std::vector<int32_t> q(kL3SpectrumSize, 99);
  int lines = DecodeSpectrum(reader, part3Bits, g, kL3Bands[1], 0, q.data());
  EXPECT_EQ(lines, 332);
  EXPECT_EQ(reader.pos, static_cast<uint32_t>(part3Bits));
  for (int i = 0; i < 576; ++i) ASSERT_EQ(q[i], i == 330 ? 1 : (i == 331 ? -1 : 0)) << i;
}

}  // namespace
}  // namespace mpegdec
