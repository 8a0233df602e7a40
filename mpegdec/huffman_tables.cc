// The Layer III Huffman code tables of ISO/IEC 11172-3 Annex B, written as the
// standard lists them: for each (x, y), row by row in x, the code and its
// length. The sorted entry lists and their 16-entry indexes are built at
// compile time from these rows. Constant data; any thread may read it.
#include "mpegdec/huffman_tables.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace mpegdec {
namespace {

// ---- Pair tables -------------------------------------------------------------

constexpr uint16_t kCodes1[] = {1, 1, 1, 0};
// Index i of a pair table is x times the table's width plus y. Here (x, y) = (0,0), (0,1), (1,0)
// and (1,1) get the words 1, 001, 01 and 000, and no word begins another. Each codes array and its
// lens array must have the same count, because SortedEntries deduces one N from both.
constexpr uint8_t kLens1[] = {1, 3, 2, 3};

// Table 2 is 3 by 3, with nine entries. Entry 4 is (1, 1): code 1 in 3 bits, the word 001.
constexpr uint16_t kCodes2[] = {1, 2, 1, 3, 1, 1, 3, 2, 0};
// A code value must fit in its length in bits, and every length must be at most kHuffmanPeekBits.
// Otherwise the shift in SortedEntries is negative and the constant evaluation fails.
constexpr uint8_t kLens2[] = {1, 3, 6, 3, 3, 5, 5, 5, 6};

// Table 3 has the same 3 by 3 shape as table 2 but different words, and both pass width 3 below.
constexpr uint16_t kCodes3[] = {3, 2, 1, 1, 1, 1, 3, 2, 0};
constexpr uint8_t kLens3[] = {2, 2, 6, 3, 2, 5, 5, 5, 6};

// Tables 5 and 6 are 4 by 4, so entry 6 is (1, 2).
constexpr uint16_t kCodes5[] = {1, 2, 6, 5, 3, 1, 4, 4, 7, 5, 7, 1, 6, 1, 1, 0};
constexpr uint8_t kLens5[] = {1, 3, 6, 7, 3, 3, 6, 7, 6, 6, 7, 8, 7, 6, 7, 8};

constexpr uint16_t kCodes6[] = {7, 3, 5, 1, 6, 2, 3, 2, 5, 4, 4, 1, 3, 3, 2, 0};
constexpr uint8_t kLens6[] = {3, 3, 5, 7, 3, 2, 4, 5, 4, 4, 5, 6, 6, 5, 6, 7};

// Tables 7 to 9 are 6 by 6, and each source line holds one x with its six y values.
constexpr uint16_t kCodes7[] = {
    1,  2,  10, 19, 16, 10,  //
    3,  3,  7,  10, 5,  3,   //
    11, 4,  13, 17, 8,  4,   //
    12, 11, 18, 15, 11, 2,   //
    7,  6,  9,  14, 3,  1,   //
    6,  4,  5,  3,  2,  0};
// The length rows line up entry for entry with the code rows above. Entry 35, (5, 5), is code 0 in
// 10 bits.
constexpr uint8_t kLens7[] = {
    1, 3, 6, 8, 8, 9,   //
    3, 4, 6, 7, 7, 8,   //
    6, 5, 7, 8, 8, 9,   //
    7, 7, 8, 9, 9, 9,   //
    7, 7, 8, 9, 9, 10,  //
    8, 8, 9, 10, 10, 10};

// Table 8's shortest words are 2 bits, for (0, 0) as 11 and (1, 1) as 01.
constexpr uint16_t kCodes8[] = {
    3,  4,  6,  18, 12, 5,  //
    5,  1,  2,  16, 9,  3,  //
    7,  3,  5,  14, 7,  3,  //
    19, 17, 15, 13, 10, 4,  //
    13, 5,  8,  11, 5,  1,  //
    12, 4,  4,  1,  1,  0};
constexpr uint8_t kLens8[] = {
    2, 3, 6, 8, 8, 9,    //
    3, 2, 4, 8, 8, 8,    //
    6, 4, 6, 8, 8, 9,    //
    8, 8, 8, 9, 9, 10,   //
    8, 7, 8, 9, 10, 10,  //
    9, 8, 9, 9, 11, 11};

// In table 9 the words for (0, 0), (0, 1), (1, 0) and (1, 1) are all 3 bits.
constexpr uint16_t kCodes9[] = {
    7,  5, 9, 14, 15, 7,  //
    6,  4, 5, 5,  6,  7,  //
    7,  6, 8, 8,  8,  5,  //
    15, 6, 9, 10, 5,  1,  //
    11, 7, 9, 6,  4,  1,  //
    14, 4, 6, 2,  6,  0};
constexpr uint8_t kLens9[] = {
    3, 3, 5, 6, 8, 9,  //
    3, 3, 4, 5, 6, 8,  //
    4, 4, 5, 6, 7, 8,  //
    6, 5, 6, 7, 7, 8,  //
    7, 6, 7, 7, 8, 9,  //
    8, 7, 8, 8, 9, 9};

// Tables 10 to 12 are 8 by 8, with 64 entries each.
constexpr uint16_t kCodes10[] = {
    1,  2,  10, 23, 35, 30, 12, 17,  //
    3,  3,  8,  12, 18, 21, 12, 7,   //
    11, 9,  15, 21, 32, 40, 19, 6,   //
    14, 13, 22, 34, 46, 23, 18, 7,   //
    20, 19, 33, 47, 27, 22, 9,  3,   //
    31, 22, 41, 26, 21, 20, 5,  3,   //
    14, 13, 10, 11, 16, 6,  5,  1,   //
    9,  8,  7,  8,  4,  4,  2,  0};
constexpr uint8_t kLens10[] = {
    1, 3, 6, 8,  9,  9,  9,  10,  //
    3, 4, 6, 7,  8,  9,  8,  8,   //
    6, 6, 7, 8,  9,  10, 9,  9,   //
    7, 7, 8, 9,  10, 10, 9,  10,  //
    8, 8, 9, 10, 10, 10, 10, 10,  //
    9, 9, 10, 10, 11, 11, 10, 11, //
    8, 8, 9, 10, 10, 10, 11, 11,  //
    9, 8, 9, 10, 10, 11, 11, 11};

// In table 11, the entry at x = 3, y = 3 is code 59 in 9 bits.
constexpr uint16_t kCodes11[] = {
    3,  4,  10, 24, 34, 33, 21, 15,  //
    5,  3,  4,  10, 32, 17, 11, 10,  //
    11, 7,  13, 18, 30, 31, 20, 5,   //
    25, 11, 19, 59, 27, 18, 12, 5,   //
    35, 33, 31, 58, 30, 16, 7,  5,   //
    28, 26, 32, 19, 17, 15, 8,  14,  //
    14, 12, 9,  13, 14, 9,  4,  1,   //
    11, 4,  6,  6,  6,  3,  2,  0};
constexpr uint8_t kLens11[] = {
    2, 3, 5, 7, 8,  9,  8,  9,   //
    3, 3, 4, 6, 8,  8,  7,  8,   //
    5, 5, 6, 7, 8,  9,  8,  8,   //
    7, 6, 7, 9, 8,  10, 8,  9,   //
    8, 8, 8, 9, 9,  10, 9,  10,  //
    8, 8, 9, 10, 10, 11, 10, 11, //
    8, 7, 7, 8, 9,  10, 10, 10,  //
    8, 7, 8, 9, 10, 10, 10, 10};

constexpr uint16_t kCodes12[] = {
    9,  6,  16, 33, 41, 39, 38, 26,  //
    7,  5,  6,  9,  23, 16, 26, 11,  //
    17, 7,  11, 14, 21, 30, 10, 7,   //
    17, 10, 15, 12, 18, 28, 14, 5,   //
    32, 13, 22, 19, 18, 16, 9,  5,   //
    40, 17, 31, 29, 17, 13, 4,  2,   //
    27, 12, 11, 15, 10, 7,  4,  1,   //
    27, 12, 8,  12, 6,  3,  1,  0};
constexpr uint8_t kLens12[] = {
    4, 3, 5, 7, 8, 9, 9, 9,   //
    3, 3, 4, 5, 7, 7, 8, 8,   //
    5, 4, 5, 6, 7, 8, 7, 8,   //
    6, 5, 6, 6, 7, 8, 8, 8,   //
    7, 6, 7, 7, 8, 8, 8, 9,   //
    8, 7, 8, 8, 8, 9, 8, 9,   //
    8, 7, 7, 8, 8, 9, 9, 10,  //
    9, 8, 8, 9, 9, 9, 9, 10};

// Tables 13 and 15 are 16 by 16, with 256 entries and x and y from 0 to 15.
constexpr uint16_t kCodes13[] = {
    0x01, 0x05, 0x0e, 0x15, 0x22, 0x33, 0x2e, 0x47, 0x2a, 0x34, 0x44, 0x34, 0x43, 0x2c, 0x2b, 0x13,
    0x03, 0x04, 0x0c, 0x13, 0x1f, 0x1a, 0x2c, 0x21, 0x1f, 0x18, 0x20, 0x18, 0x1f, 0x23, 0x16, 0x0e,
    0x0f, 0x0d, 0x17, 0x24, 0x3b, 0x31, 0x4d, 0x41, 0x1d, 0x28, 0x1e, 0x28, 0x1b, 0x21, 0x2a, 0x10,
    0x16, 0x14, 0x25, 0x3d, 0x38, 0x4f, 0x49, 0x40, 0x2b, 0x4c, 0x38, 0x25, 0x1a, 0x1f, 0x19, 0x0e,
    0x23, 0x10, 0x3c, 0x39, 0x61, 0x4b, 0x72, 0x5b, 0x36, 0x49, 0x37, 0x29, 0x30, 0x35, 0x17, 0x18,
    0x3a, 0x1b, 0x32, 0x60, 0x4c, 0x46, 0x5d, 0x54, 0x4d, 0x3a, 0x4f, 0x1d, 0x4a, 0x31, 0x29, 0x11,
    0x2f, 0x2d, 0x4e, 0x4a, 0x73, 0x5e, 0x5a, 0x4f, 0x45, 0x53, 0x47, 0x32, 0x3b, 0x26, 0x24, 0x0f,
    0x48, 0x22, 0x38, 0x5f, 0x5c, 0x55, 0x5b, 0x5a, 0x56, 0x49, 0x4d, 0x41, 0x33, 0x2c, 0x2b, 0x2a,
    0x2b, 0x14, 0x1e, 0x2c, 0x37, 0x4e, 0x48, 0x57, 0x4e, 0x3d, 0x2e, 0x36, 0x25, 0x1e, 0x14, 0x10,
    0x35, 0x19, 0x29, 0x25, 0x2c, 0x3b, 0x36, 0x51, 0x42, 0x4c, 0x39, 0x36, 0x25, 0x12, 0x27, 0x0b,
    0x23, 0x21, 0x1f, 0x39, 0x2a, 0x52, 0x48, 0x50, 0x2f, 0x3a, 0x37, 0x15, 0x16, 0x1a, 0x26, 0x16,
    0x35, 0x19, 0x17, 0x26, 0x46, 0x3c, 0x33, 0x24, 0x37, 0x1a, 0x22, 0x17, 0x1b, 0x0e, 0x09, 0x07,
    0x22, 0x20, 0x1c, 0x27, 0x31, 0x4b, 0x1e, 0x34, 0x30, 0x28, 0x34, 0x1c, 0x12, 0x11, 0x09, 0x05,
    0x2d, 0x15, 0x22, 0x40, 0x38, 0x32, 0x31, 0x2d, 0x1f, 0x13, 0x0c, 0x0f, 0x0a, 0x07, 0x06, 0x03,
    0x30, 0x17, 0x14, 0x27, 0x24, 0x23, 0x35, 0x15, 0x10, 0x17, 0x0d, 0x0a, 0x06, 0x01, 0x04, 0x02,
    0x10, 0x0f, 0x11, 0x1b, 0x19, 0x14, 0x1d, 0x0b, 0x11, 0x0c, 0x10, 0x08, 0x01, 0x01, 0x00, 0x01};
// These lengths reach 19 bits (row 15, y = 12 and y = 14), the longest of any table here. So
// kHuffmanPeekBits must be at least 19 for SortedEntries to compile.
constexpr uint8_t kLens13[] = {
    1,  4,  6,  7,  8,  9,  9,  10, 9,  10, 11, 11, 12, 12, 13, 13,
    3,  4,  6,  7,  8,  8,  9,  9,  9,  9,  10, 10, 11, 12, 12, 12,
    6,  6,  7,  8,  9,  9,  10, 10, 9,  10, 10, 11, 11, 12, 13, 13,
    7,  7,  8,  9,  9,  10, 10, 10, 10, 11, 11, 11, 11, 12, 13, 13,
    8,  7,  9,  9,  10, 10, 11, 11, 10, 11, 11, 12, 12, 13, 13, 14,
    9,  8,  9,  10, 10, 10, 11, 11, 11, 11, 12, 11, 13, 13, 14, 14,
    9,  9,  10, 10, 11, 11, 11, 11, 11, 12, 12, 12, 13, 13, 14, 14,
    10, 9,  10, 11, 11, 11, 12, 12, 12, 12, 13, 13, 13, 14, 16, 16,
    9,  8,  9,  10, 10, 11, 11, 12, 12, 12, 12, 13, 13, 14, 15, 15,
    10, 9,  10, 10, 11, 11, 11, 13, 12, 13, 13, 14, 14, 14, 16, 15,
    10, 10, 10, 11, 11, 12, 12, 13, 12, 13, 14, 13, 14, 15, 16, 17,
    11, 10, 10, 11, 12, 12, 12, 12, 13, 13, 13, 14, 15, 15, 15, 16,
    11, 11, 11, 12, 12, 13, 12, 13, 14, 14, 15, 15, 15, 16, 16, 16,
    12, 11, 12, 13, 13, 13, 14, 14, 14, 14, 14, 15, 16, 15, 16, 16,
    13, 12, 12, 13, 13, 13, 15, 14, 14, 17, 15, 15, 15, 17, 16, 16,
    12, 12, 13, 14, 14, 14, 15, 14, 15, 15, 16, 16, 19, 18, 19, 16};

// Table 15 codes (0, 0) as code 7 in 3 bits, where table 13 uses the 1-bit word 1.
constexpr uint16_t kCodes15[] = {
    0x07, 0x0c, 0x12, 0x35, 0x2f, 0x4c, 0x7c, 0x6c, 0x59, 0x7b, 0x6c, 0x77, 0x6b, 0x51, 0x7a, 0x3f,
    0x0d, 0x05, 0x10, 0x1b, 0x2e, 0x24, 0x3d, 0x33, 0x2a, 0x46, 0x34, 0x53, 0x41, 0x29, 0x3b, 0x24,
    0x13, 0x11, 0x0f, 0x18, 0x29, 0x22, 0x3b, 0x30, 0x28, 0x40, 0x32, 0x4e, 0x3e, 0x50, 0x38, 0x21,
    0x1d, 0x1c, 0x19, 0x2b, 0x27, 0x3f, 0x37, 0x5d, 0x4c, 0x3b, 0x5d, 0x48, 0x36, 0x4b, 0x32, 0x1d,
    0x34, 0x16, 0x2a, 0x28, 0x43, 0x39, 0x5f, 0x4f, 0x48, 0x39, 0x59, 0x45, 0x31, 0x42, 0x2e, 0x1b,
    0x4d, 0x25, 0x23, 0x42, 0x3a, 0x34, 0x5b, 0x4a, 0x3e, 0x30, 0x4f, 0x3f, 0x5a, 0x3e, 0x28, 0x26,
    0x7d, 0x20, 0x3c, 0x38, 0x32, 0x5c, 0x4e, 0x41, 0x37, 0x57, 0x47, 0x33, 0x49, 0x33, 0x46, 0x1e,
    0x6d, 0x35, 0x31, 0x5e, 0x58, 0x4b, 0x42, 0x7a, 0x5b, 0x49, 0x38, 0x2a, 0x40, 0x2c, 0x15, 0x19,
    0x5a, 0x2b, 0x29, 0x4d, 0x49, 0x3f, 0x38, 0x5c, 0x4d, 0x42, 0x2f, 0x43, 0x30, 0x35, 0x24, 0x14,
    0x47, 0x22, 0x43, 0x3c, 0x3a, 0x31, 0x58, 0x4c, 0x43, 0x6a, 0x47, 0x36, 0x26, 0x27, 0x17, 0x0f,
    0x6d, 0x35, 0x33, 0x2f, 0x5a, 0x52, 0x3a, 0x39, 0x30, 0x48, 0x39, 0x29, 0x17, 0x1b, 0x3e, 0x09,
    0x56, 0x2a, 0x28, 0x25, 0x46, 0x40, 0x34, 0x2b, 0x46, 0x37, 0x2a, 0x19, 0x1d, 0x12, 0x0b, 0x0b,
    0x76, 0x44, 0x1e, 0x37, 0x32, 0x2e, 0x4a, 0x41, 0x31, 0x27, 0x18, 0x10, 0x16, 0x0d, 0x0e, 0x07,
    0x5b, 0x2c, 0x27, 0x26, 0x22, 0x3f, 0x34, 0x2d, 0x1f, 0x34, 0x1c, 0x13, 0x0e, 0x08, 0x09, 0x03,
    0x7b, 0x3c, 0x3a, 0x35, 0x2f, 0x2b, 0x20, 0x16, 0x25, 0x18, 0x11, 0x0c, 0x0f, 0x0a, 0x02, 0x01,
    0x47, 0x25, 0x22, 0x1e, 0x1c, 0x14, 0x11, 0x1a, 0x15, 0x10, 0x0a, 0x06, 0x08, 0x06, 0x02, 0x00};
constexpr uint8_t kLens15[] = {
    3,  4,  5,  7,  7,  8,  9,  9,  9,  10, 10, 11, 11, 11, 12, 13,
    4,  3,  5,  6,  7,  7,  8,  8,  8,  9,  9,  10, 10, 10, 11, 11,
    5,  5,  5,  6,  7,  7,  8,  8,  8,  9,  9,  10, 10, 11, 11, 11,
    6,  6,  6,  7,  7,  8,  8,  9,  9,  9,  10, 10, 10, 11, 11, 11,
    7,  6,  7,  7,  8,  8,  9,  9,  9,  9,  10, 10, 10, 11, 11, 11,
    8,  7,  7,  8,  8,  8,  9,  9,  9,  9,  10, 10, 11, 11, 11, 12,
    9,  7,  8,  8,  8,  9,  9,  9,  9,  10, 10, 10, 11, 11, 12, 12,
    9,  8,  8,  9,  9,  9,  9,  10, 10, 10, 10, 10, 11, 11, 11, 12,
    9,  8,  8,  9,  9,  9,  9,  10, 10, 10, 10, 11, 11, 12, 12, 12,
    9,  8,  9,  9,  9,  9,  10, 10, 10, 11, 11, 11, 11, 12, 12, 12,
    10, 9,  9,  9,  10, 10, 10, 10, 10, 11, 11, 11, 11, 12, 13, 12,
    10, 9,  9,  9,  10, 10, 10, 10, 11, 11, 11, 11, 12, 12, 12, 13,
    11, 10, 9,  10, 10, 10, 11, 11, 11, 11, 11, 11, 12, 12, 13, 13,
    11, 10, 10, 10, 10, 11, 11, 11, 11, 12, 12, 12, 12, 12, 13, 13,
    12, 11, 11, 11, 11, 11, 11, 11, 12, 12, 12, 12, 13, 13, 12, 13,
    12, 11, 11, 11, 11, 11, 11, 12, 12, 12, 12, 12, 13, 13, 13, 13};

// Table 16 codes serve tables 16 to 23, table 24 codes tables 24 to 31.
constexpr uint16_t kCodes16[] = {
    0x001, 0x005, 0x00e, 0x02c, 0x04a, 0x03f, 0x06e, 0x05d, 0x0ac, 0x095, 0x08a, 0x0f2, 0x0e1, 0x0c3, 0x178, 0x011,
    0x003, 0x004, 0x00c, 0x014, 0x023, 0x03e, 0x035, 0x02f, 0x053, 0x04b, 0x044, 0x077, 0x0c9, 0x06b, 0x0cf, 0x009,
    0x00f, 0x00d, 0x017, 0x026, 0x043, 0x03a, 0x067, 0x05a, 0x0a1, 0x048, 0x07f, 0x075, 0x06e, 0x0d1, 0x0ce, 0x010,
    0x02d, 0x015, 0x027, 0x045, 0x040, 0x072, 0x063, 0x057, 0x09e, 0x08c, 0x0fc, 0x0d4, 0x0c7, 0x183, 0x16d, 0x01a,
    0x04b, 0x024, 0x044, 0x041, 0x073, 0x065, 0x0b3, 0x0a4, 0x09b, 0x108, 0x0f6, 0x0e2, 0x18b, 0x17e, 0x16a, 0x009,
    0x042, 0x01e, 0x03b, 0x038, 0x066, 0x0b9, 0x0ad, 0x109, 0x08e, 0x0fd, 0x0e8, 0x190, 0x184, 0x17a, 0x1bd, 0x010,
    0x06f, 0x036, 0x034, 0x064, 0x0b8, 0x0b2, 0x0a0, 0x085, 0x101, 0x0f4, 0x0e4, 0x0d9, 0x181, 0x16e, 0x2cb, 0x00a,
    0x062, 0x030, 0x05b, 0x058, 0x0a5, 0x09d, 0x094, 0x105, 0x0f8, 0x197, 0x18d, 0x174, 0x17c, 0x379, 0x374, 0x008,
    0x055, 0x054, 0x051, 0x09f, 0x09c, 0x08f, 0x104, 0x0f9, 0x1ab, 0x191, 0x188, 0x17f, 0x2d7, 0x2c9, 0x2c4, 0x007,
    0x09a, 0x04c, 0x049, 0x08d, 0x083, 0x100, 0x0f5, 0x1aa, 0x196, 0x18a, 0x180, 0x2df, 0x167, 0x2c6, 0x160, 0x00b,
    0x08b, 0x081, 0x043, 0x07d, 0x0f7, 0x0e9, 0x0e5, 0x0db, 0x189, 0x2e7, 0x2e1, 0x2d0, 0x375, 0x372, 0x1b7, 0x004,
    0x0f3, 0x078, 0x076, 0x073, 0x0e3, 0x0df, 0x18c, 0x2ea, 0x2e6, 0x2e0, 0x2d1, 0x2c8, 0x2c2, 0x0df, 0x1b4, 0x006,
    0x0ca, 0x0e0, 0x0de, 0x0da, 0x0d8, 0x185, 0x182, 0x17d, 0x16c, 0x378, 0x1bb, 0x2c3, 0x1b8, 0x1b5, 0x6c0, 0x004,
    0x2eb, 0x0d3, 0x0d2, 0x0d0, 0x172, 0x17b, 0x2de, 0x2d3, 0x2ca, 0x6c7, 0x373, 0x36d, 0x36c, 0xd83, 0x361, 0x002,
    0x179, 0x171, 0x066, 0x0bb, 0x2d6, 0x2d2, 0x166, 0x2c7, 0x2c5, 0x362, 0x6c6, 0x367, 0xd82, 0x366, 0x1b2, 0x000,
    0x00c, 0x00a, 0x007, 0x00b, 0x00a, 0x011, 0x00b, 0x009, 0x00d, 0x00c, 0x00a, 0x007, 0x005, 0x003, 0x001, 0x003};
// The last column and the last row, where x or y is 15, use words of only 8 to 11 bits. In the
// standard, such a 15 is extended by the table's linbits, which MakeTable stores per table select.
constexpr uint8_t kLens16[] = {
    1,  4,  6,  8,  9,  9,  10, 10, 11, 11, 11, 12, 12, 12, 13, 9,
    3,  4,  6,  7,  8,  9,  9,  9,  10, 10, 10, 11, 12, 11, 12, 8,
    6,  6,  7,  8,  9,  9,  10, 10, 11, 10, 11, 11, 11, 12, 12, 9,
    8,  7,  8,  9,  9,  10, 10, 10, 11, 11, 12, 12, 12, 13, 13, 10,
    9,  8,  9,  9,  10, 10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 9,
    9,  8,  9,  9,  10, 11, 11, 12, 11, 12, 12, 13, 13, 13, 14, 10,
    10, 9,  9,  10, 11, 11, 11, 11, 12, 12, 12, 12, 13, 13, 14, 10,
    10, 9,  10, 10, 11, 11, 11, 12, 12, 13, 13, 13, 13, 15, 15, 10,
    10, 10, 10, 11, 11, 11, 12, 12, 13, 13, 13, 13, 14, 14, 14, 10,
    11, 10, 10, 11, 11, 12, 12, 13, 13, 13, 13, 14, 13, 14, 13, 11,
    11, 11, 10, 11, 12, 12, 12, 12, 13, 14, 14, 14, 15, 15, 14, 10,
    12, 11, 11, 11, 12, 12, 13, 14, 14, 14, 14, 14, 14, 13, 14, 11,
    12, 12, 12, 12, 12, 13, 13, 13, 13, 15, 14, 14, 14, 14, 16, 11,
    14, 12, 12, 12, 13, 13, 14, 14, 14, 16, 15, 15, 15, 17, 15, 11,
    13, 13, 11, 12, 14, 14, 13, 14, 14, 15, 16, 15, 17, 15, 14, 11,
    9,  8,  8,  9,  9,  10, 10, 10, 11, 11, 11, 11, 11, 11, 11, 8};

// Table 24 spends 4 bits on each of (0, 0), (0, 1), (1, 0) and (1, 1).
constexpr uint16_t kCodes24[] = {
    0x00f, 0x00d, 0x02e, 0x050, 0x092, 0x106, 0x0f8, 0x1b2, 0x1aa, 0x29d, 0x28d, 0x289, 0x26d, 0x205, 0x408, 0x058,
    0x00e, 0x00c, 0x015, 0x026, 0x047, 0x082, 0x07a, 0x0d8, 0x0d1, 0x0c6, 0x147, 0x159, 0x13f, 0x129, 0x117, 0x02a,
    0x02f, 0x016, 0x029, 0x04a, 0x044, 0x080, 0x078, 0x0dd, 0x0cf, 0x0c2, 0x0b6, 0x154, 0x13b, 0x127, 0x21d, 0x012,
    0x051, 0x027, 0x04b, 0x046, 0x086, 0x07d, 0x074, 0x0dc, 0x0cc, 0x0be, 0x0b2, 0x145, 0x137, 0x125, 0x10f, 0x010,
    0x093, 0x048, 0x045, 0x087, 0x07f, 0x076, 0x070, 0x0d2, 0x0c8, 0x0bc, 0x160, 0x143, 0x132, 0x11d, 0x21c, 0x00e,
    0x107, 0x042, 0x081, 0x07e, 0x077, 0x072, 0x0d6, 0x0ca, 0x0c0, 0x0b4, 0x155, 0x13d, 0x12d, 0x119, 0x106, 0x00c,
    0x0f9, 0x07b, 0x079, 0x075, 0x071, 0x0d7, 0x0ce, 0x0c3, 0x0b9, 0x15b, 0x14a, 0x134, 0x123, 0x110, 0x208, 0x00a,
    0x1b3, 0x073, 0x06f, 0x06d, 0x0d3, 0x0cb, 0x0c4, 0x0bb, 0x161, 0x14c, 0x139, 0x12a, 0x11b, 0x213, 0x17d, 0x011,
    0x1ab, 0x0d4, 0x0d0, 0x0cd, 0x0c9, 0x0c1, 0x0ba, 0x0b1, 0x0a9, 0x140, 0x12f, 0x11e, 0x10c, 0x202, 0x179, 0x010,
    0x14f, 0x0c7, 0x0c5, 0x0bf, 0x0bd, 0x0b5, 0x0ae, 0x14d, 0x141, 0x131, 0x121, 0x113, 0x209, 0x17b, 0x173, 0x00b,
    0x29c, 0x0b8, 0x0b7, 0x0b3, 0x0af, 0x158, 0x14b, 0x13a, 0x130, 0x122, 0x115, 0x212, 0x17f, 0x175, 0x16e, 0x00a,
    0x28c, 0x15a, 0x0ab, 0x0a8, 0x0a4, 0x13e, 0x135, 0x12b, 0x11f, 0x114, 0x107, 0x201, 0x177, 0x170, 0x16a, 0x006,
    0x288, 0x142, 0x13c, 0x138, 0x133, 0x12e, 0x124, 0x11c, 0x10d, 0x105, 0x200, 0x178, 0x172, 0x16c, 0x167, 0x004,
    0x26c, 0x12c, 0x128, 0x126, 0x120, 0x11a, 0x111, 0x10a, 0x203, 0x17c, 0x176, 0x171, 0x16d, 0x169, 0x165, 0x002,
    0x409, 0x118, 0x116, 0x112, 0x10b, 0x108, 0x103, 0x17e, 0x17a, 0x174, 0x16f, 0x16b, 0x168, 0x166, 0x164, 0x000,
    0x02b, 0x014, 0x013, 0x011, 0x00f, 0x00d, 0x00b, 0x009, 0x007, 0x006, 0x004, 0x007, 0x005, 0x003, 0x001, 0x003};
// Entry 255, (15, 15), is only 4 bits here.
constexpr uint8_t kLens24[] = {
    4,  4,  6,  7,  8,  9,  9,  10, 10, 11, 11, 11, 11, 11, 12, 9,
    4,  4,  5,  6,  7,  8,  8,  9,  9,  9,  10, 10, 10, 10, 10, 8,
    6,  5,  6,  7,  7,  8,  8,  9,  9,  9,  9,  10, 10, 10, 11, 7,
    7,  6,  7,  7,  8,  8,  8,  9,  9,  9,  9,  10, 10, 10, 10, 7,
    8,  7,  7,  8,  8,  8,  8,  9,  9,  9,  10, 10, 10, 10, 11, 7,
    9,  7,  8,  8,  8,  8,  9,  9,  9,  9,  10, 10, 10, 10, 10, 7,
    9,  8,  8,  8,  8,  9,  9,  9,  9,  10, 10, 10, 10, 10, 11, 7,
    10, 8,  8,  8,  9,  9,  9,  9,  10, 10, 10, 10, 10, 11, 11, 8,
    10, 9,  9,  9,  9,  9,  9,  9,  9,  10, 10, 10, 10, 11, 11, 8,
    10, 9,  9,  9,  9,  9,  9,  10, 10, 10, 10, 10, 11, 11, 11, 8,
    11, 9,  9,  9,  9,  10, 10, 10, 10, 10, 10, 11, 11, 11, 11, 8,
    11, 10, 9,  9,  9,  10, 10, 10, 10, 10, 10, 11, 11, 11, 11, 8,
    11, 10, 10, 10, 10, 10, 10, 10, 10, 10, 11, 11, 11, 11, 11, 8,
    11, 10, 10, 10, 10, 10, 10, 10, 11, 11, 11, 11, 11, 11, 11, 8,
    12, 10, 10, 10, 10, 10, 10, 11, 11, 11, 11, 11, 11, 11, 11, 8,
    8,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  8,  8,  8,  8,  4};

// ---- Quadruple tables of the count1 region (index 8v + 4w + 2x + y) -----------

constexpr uint16_t kCodesA[] = {1, 5, 4, 5, 6, 5, 4, 4, 7, 3, 6, 0, 7, 2, 3, 1};
// For index 8v + 4w + 2x + y, entry 0 (all four values zero) is the 1-bit word 1. The other
// fifteen take 4 to 6 bits.
constexpr uint8_t kLensA[] = {1, 4, 4, 5, 4, 6, 5, 6, 4, 5, 5, 6, 5, 6, 6, 6};
// Table B is a fixed 4-bit code in which index i is sent as 15 minus i.
constexpr uint16_t kCodesB[] = {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
constexpr uint8_t kLensB[] = {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};

// ---- Build ---------------------------------------------------------------------

// Entries of one table, sorted by left-aligned code. `width` is the number of
// y values per x (the table's ylen); a quadruple table passes 0 and keeps its
// index whole in x.
template <size_t N>
constexpr std::array<HuffmanEntry, N> SortedEntries(const uint16_t (&codes)[N], const uint8_t (&lens)[N],
                                                    int width) {
  std::array<HuffmanEntry, N> out{};
  for (size_t i = 0; i < N; ++i) {
    out[i].length = lens[i];
    // leftCode places the word at the top of a kHuffmanPeekBits-bit window, so a word covers every
    // window value from leftCode up to the next multiple of 2 to the power (kHuffmanPeekBits minus
    // its length). No word begins another, so these ranges never overlap. For a window that starts
    // with a word, the matching entry is the last one whose leftCode is not above the window.
    out[i].leftCode = static_cast<uint32_t>(codes[i]) << (kHuffmanPeekBits - lens[i]);
    // With width 6 (table 7), entry 14 becomes x = 14 / 6 = 2 and y = 14 % 6 = 2. With width 0, x
    // holds the whole quadruple index and y is 0.
    out[i].x = static_cast<uint8_t>(width ? static_cast<int>(i) / width : static_cast<int>(i));
    out[i].y = static_cast<uint8_t>(width ? static_cast<int>(i) % width : 0);
  }
  // Sorting by leftCode orders the words as bit strings, which every scan in this file depends on.
  // The sort runs in constant evaluation, which std::sort allows from C++20.
  std::sort(out.begin(), out.end(),
            [](const HuffmanEntry& a, const HuffmanEntry& b) { return a.leftCode < b.leftCode; });
  return out;
}

// For each value of the first four window bits, finds the last entry whose leftCode is not above
// that nibble followed by zeros. That entry is the word covering the nibble's first window value.
// Every word whose first four bits equal the nibble lies from index[nibble] to index[nibble + 1],
// and index[nibble + 1] may be the first word of the next nibble.
template <size_t N>
constexpr std::array<uint16_t, 17> NibbleIndex(const std::array<HuffmanEntry, N>& e) {
  std::array<uint16_t, 17> index{};
  for (uint32_t nibble = 0; nibble < 16; ++nibble) {
    // start is the nibble in the top four bits of the window with all lower bits zero.
    uint32_t start = nibble << (kHuffmanPeekBits - 4);
    // k restarts at 0 for every nibble, so the scan needs only the sort order and no earlier
    // result.
    int k = 0;
    while (k + 1 < static_cast<int>(N) && e[k + 1].leftCode <= start) ++k;
    index[nibble] = static_cast<uint16_t>(k);
  }
  // Entry 16 closes nibble 15's range at the last entry, so loops from index[n] to index[n + 1]
  // cover every entry for n = 15 too. Worked for table 1 (words 000, 001, 01, 1): nibbles 0 and 1
  // map to entry 0, 2 and 3 to entry 1, 4 to 7 to entry 2, and 8 to 15 to entry 3.
  index[16] = static_cast<uint16_t>(N - 1);
  return index;
}

// Second-stage bits of each nibble: enough for its longest code word, at most
// kHuffmanFastBits; none when the nibble's candidate is 4 bits or shorter.
template <size_t N>
constexpr std::array<uint8_t, 16> FastBits(const std::array<HuffmanEntry, N>& e) {
  // The nibble ranges come from the same NibbleIndex that MakeFastStage and MakeTable use, so all
  // three agree on each nibble's candidates.
  std::array<uint16_t, 17> index = NibbleIndex(e);
  std::array<uint8_t, 16> bits{};
  for (uint32_t nibble = 0; nibble < 16; ++nibble) {
    int longest = 0;
    for (int k = index[nibble]; k <= index[nibble + 1]; ++k) {
      // index[nibble] always counts, since it may be a word shorter than four bits that starts in
      // an earlier nibble. Later entries count only if they start in this nibble, which drops
      // index[nibble + 1] when it belongs to the next one.
      if (k == index[nibble] || (e[k].leftCode >> (kHuffmanPeekBits - 4)) == nibble) {
        longest = std::max(longest, static_cast<int>(e[k].length));
      }
    }
    // When every word is four bits, as in table B, each nibble gets 0 bits. A nibble whose longest
    // word has 9 bits asks for 5 bits, capped at kHuffmanFastBits.
    bits[nibble] = static_cast<uint8_t>(std::clamp(longest - 4, 0, kHuffmanFastBits));
  }
  return bits;
}

// Counts the fast slots: each nibble contributes 2 to the power of its bits. Table 1 and table B,
// whose words all end within four bits, need 16. The result is the template size of FastStage.
template <size_t N>
constexpr size_t FastSize(const std::array<HuffmanEntry, N>& e) {
  size_t size = 0;
  for (uint8_t b : FastBits(e)) size += size_t{1} << b;
  return size;
}

// Holds all nibbles' slots end to end in codes. offset gives where each nibble's slots begin, and
// bits gives how many further window bits choose among them.
template <size_t M>
struct FastStage {
  std::array<uint16_t, M> codes;
  std::array<uint16_t, 16> offset;
  std::array<uint8_t, 16> bits;
};

// For every nibble and every value of its next bits, the code word that covers
// that prefix when it is no longer than the prefix, else where to search.
template <size_t M, size_t N>
constexpr FastStage<M> MakeFastStage(const std::array<HuffmanEntry, N>& e) {
  FastStage<M> f{};
  // The same nibble ranges as FastBits keep the candidates in step with the slot counts.
  std::array<uint16_t, 17> index = NibbleIndex(e);
  f.bits = FastBits(e);
  size_t at = 0;
  for (uint32_t nibble = 0; nibble < 16; ++nibble) {
    // Each offset is written before that nibble's slots are filled, so the slices follow in nibble
    // order and at finishes at M, the FastSize of the same entries.
    f.offset[nibble] = static_cast<uint16_t>(at);
    const int bits = f.bits[nibble];
    for (uint32_t next = 0; next < (1u << bits); ++next) {
      // prefix is the nibble, then next in the following bits window bits, then zeros. With bits =
      // 2, the four slots take next from 0 to 3.
      uint32_t prefix = (nibble << (kHuffmanPeekBits - 4)) | (next << (kHuffmanPeekBits - 4 - bits));
      // The search stays between index[nibble] and index[nibble + 1], so k names the word that
      // covers the prefix's first window value.
      int k = index[nibble];
      while (k < index[nibble + 1] && e[k + 1].leftCode <= prefix) ++k;
      // If that word is no longer than 4 + bits, every window with this prefix starts with it, and
      // the slot holds HuffmanPack of the entry. Otherwise the word runs past the prefix, or
      // several words share it, and the slot holds kHuffmanSearch with k, the entry to search
      // from.
      f.codes[at++] = e[k].length <= 4 + bits ? static_cast<uint16_t>(HuffmanPack(e[k]))
                                               : static_cast<uint16_t>(kHuffmanSearch | k);
    }
  }
  return f;
}

// Copies the nibble index, fast offsets and fast bits into the table by value, but keeps pointers
// to the entries and fast codes. Both arguments must therefore outlive the table; here they are
// namespace-scope constexpr arrays that last the whole program.
template <size_t N, size_t M>
constexpr HuffmanTable MakeTable(const std::array<HuffmanEntry, N>& e, const FastStage<M>& fast, int linbits) {
  // Initializes the fields in order: entries, count, linbits, index, fast codes, fastOffset and
  // fastBits.
  HuffmanTable t{e.data(), static_cast<int>(N), linbits, {}, fast.codes.data(), {}, {}};
  std::array<uint16_t, 17> index = NibbleIndex(e);
  for (int i = 0; i < 17; ++i) t.index[i] = index[i];
  for (int i = 0; i < 16; ++i) {
    t.fastOffset[i] = fast.offset[i];
    t.fastBits[i] = fast.bits[i];
  }
  return t;
}

// The width is the number of y values per x in that table's arrays: 2 for table 1, 3 for tables 2
// and 3, and up to 16.
constexpr auto kSorted1 = SortedEntries(kCodes1, kLens1, 2);
constexpr auto kSorted2 = SortedEntries(kCodes2, kLens2, 3);
constexpr auto kSorted3 = SortedEntries(kCodes3, kLens3, 3);
constexpr auto kSorted5 = SortedEntries(kCodes5, kLens5, 4);
constexpr auto kSorted6 = SortedEntries(kCodes6, kLens6, 4);
constexpr auto kSorted7 = SortedEntries(kCodes7, kLens7, 6);
constexpr auto kSorted8 = SortedEntries(kCodes8, kLens8, 6);
constexpr auto kSorted9 = SortedEntries(kCodes9, kLens9, 6);
constexpr auto kSorted10 = SortedEntries(kCodes10, kLens10, 8);
constexpr auto kSorted11 = SortedEntries(kCodes11, kLens11, 8);
constexpr auto kSorted12 = SortedEntries(kCodes12, kLens12, 8);
constexpr auto kSorted13 = SortedEntries(kCodes13, kLens13, 16);
constexpr auto kSorted15 = SortedEntries(kCodes15, kLens15, 16);
constexpr auto kSorted16 = SortedEntries(kCodes16, kLens16, 16);
constexpr auto kSorted24 = SortedEntries(kCodes24, kLens24, 16);
// The quadruple tables pass width 0, so x keeps the 4-bit vwxy index that MakeQuadSigned reads bit
// by bit.
constexpr auto kSortedA = SortedEntries(kCodesA, kLensA, 0);
constexpr auto kSortedB = SortedEntries(kCodesB, kLensB, 0);

// FastSize of the same sorted entries is the template size, so each fast array has exactly one
// slot per nibble pattern.
constexpr auto kFast1 = MakeFastStage<FastSize(kSorted1)>(kSorted1);
constexpr auto kFast2 = MakeFastStage<FastSize(kSorted2)>(kSorted2);
constexpr auto kFast3 = MakeFastStage<FastSize(kSorted3)>(kSorted3);
constexpr auto kFast5 = MakeFastStage<FastSize(kSorted5)>(kSorted5);
constexpr auto kFast6 = MakeFastStage<FastSize(kSorted6)>(kSorted6);
constexpr auto kFast7 = MakeFastStage<FastSize(kSorted7)>(kSorted7);
constexpr auto kFast8 = MakeFastStage<FastSize(kSorted8)>(kSorted8);
constexpr auto kFast9 = MakeFastStage<FastSize(kSorted9)>(kSorted9);
constexpr auto kFast10 = MakeFastStage<FastSize(kSorted10)>(kSorted10);
constexpr auto kFast11 = MakeFastStage<FastSize(kSorted11)>(kSorted11);
constexpr auto kFast12 = MakeFastStage<FastSize(kSorted12)>(kSorted12);
constexpr auto kFast13 = MakeFastStage<FastSize(kSorted13)>(kSorted13);
constexpr auto kFast15 = MakeFastStage<FastSize(kSorted15)>(kSorted15);
constexpr auto kFast16 = MakeFastStage<FastSize(kSorted16)>(kSorted16);
constexpr auto kFast24 = MakeFastStage<FastSize(kSorted24)>(kSorted24);
constexpr auto kFastA = MakeFastStage<FastSize(kSortedA)>(kSortedA);
constexpr auto kFastB = MakeFastStage<FastSize(kSortedB)>(kSortedB);

// Fills slots 0, 4 and 14 of kPairTables with no entries, a count of 0 and no fast codes.
constexpr HuffmanTable kEmpty{nullptr, 0, 0, {}, nullptr, {}, {}};

// Tables 16 to 23 share kSorted16 and kFast16 and differ only in linbits, from 1 to 13. Tables 24
// to 31 share kSorted24 and kFast24, with linbits 4 to 13. Tables 1 to 15 have linbits 0.
const HuffmanTable kPairTables[32] = {
    kEmpty,
    MakeTable(kSorted1, kFast1, 0),
    MakeTable(kSorted2, kFast2, 0),
    MakeTable(kSorted3, kFast3, 0),
    kEmpty,
    MakeTable(kSorted5, kFast5, 0),
    MakeTable(kSorted6, kFast6, 0),
    MakeTable(kSorted7, kFast7, 0),
    MakeTable(kSorted8, kFast8, 0),
    MakeTable(kSorted9, kFast9, 0),
    MakeTable(kSorted10, kFast10, 0),
    MakeTable(kSorted11, kFast11, 0),
    MakeTable(kSorted12, kFast12, 0),
    MakeTable(kSorted13, kFast13, 0),
    kEmpty,
    MakeTable(kSorted15, kFast15, 0),
    MakeTable(kSorted16, kFast16, 1),
    MakeTable(kSorted16, kFast16, 2),
    MakeTable(kSorted16, kFast16, 3),
    MakeTable(kSorted16, kFast16, 4),
    MakeTable(kSorted16, kFast16, 6),
    MakeTable(kSorted16, kFast16, 8),
    MakeTable(kSorted16, kFast16, 10),
    MakeTable(kSorted16, kFast16, 13),
    MakeTable(kSorted24, kFast24, 4),
    MakeTable(kSorted24, kFast24, 5),
    MakeTable(kSorted24, kFast24, 6),
    MakeTable(kSorted24, kFast24, 7),
    MakeTable(kSorted24, kFast24, 8),
    MakeTable(kSorted24, kFast24, 9),
    MakeTable(kSorted24, kFast24, 11),
    MakeTable(kSorted24, kFast24, 13),
};

// Entry 0 is table A and entry 1 is table B, matching the & 1 in HuffmanQuadTable.
const HuffmanTable kQuadTables[2] = {MakeTable(kSortedA, kFastA, 0), MakeTable(kSortedB, kFastB, 0)};

// For every pattern of the next kHuffmanQuadBits stream bits, the quadruple
// code word it starts with and the sign bits behind it, packed as
// HuffmanQuadLength and HuffmanQuadValue read them.
template <size_t N>
constexpr std::array<uint16_t, 1u << kHuffmanQuadBits> MakeQuadSigned(const std::array<HuffmanEntry, N>& e) {
  std::array<uint16_t, 1u << kHuffmanQuadBits> out{};
  for (uint32_t bits = 0; bits < (1u << kHuffmanQuadBits); ++bits) {
    // Places the pattern at the top of the peek window, so it compares with leftCode the same way
    // a stream window does.
    const uint32_t prefix = bits << (kHuffmanPeekBits - kHuffmanQuadBits);
    // A plain scan from entry 0 finds the word the pattern starts with; quadruple tables have only
    // 16 entries.
    size_t k = 0;
    while (k + 1 < N && e[k + 1].leftCode <= prefix) ++k;
    int used = e[k].length;
    uint32_t packed = 0;
    // i from 0 to 3 walks v, w, x and y, which are bits 3 down to 0 of the index held in x. Each
    // nonzero value takes the next stream bit as its sign, in that order.
    for (int i = 0; i < 4; ++i) {
      if ((e[k].x >> (3 - i)) & 1) {
        // The shift reads the bit just after those used so far. So kHuffmanQuadBits must be at
        // least 10: table A's 6-bit word for index 15 plus its four sign bits.
        const bool negative = (bits >> (kHuffmanQuadBits - 1 - used)) & 1;
        ++used;
        // Each value gets two bits at position 4 + 2i: 01 for +1, 11 for -1 and 00 for zero.
        packed |= (negative ? 3u : 1u) << (4 + 2 * i);
      }
    }
    // The low four bits hold the bits consumed, word plus signs, which is at most 10. Worked for
    // table B: index 5 (w = 1, y = 1) is the word 1010. With sign bits 0 then 1 behind it, w packs
    // 01 at bit 6, y packs 11 at bit 10, and the low bits hold 6.
    out[bits] = static_cast<uint16_t>(packed | static_cast<uint32_t>(used));
  }
  return out;
}

// Builds one table per count1 table select, read through HuffmanQuadSigned.
constexpr auto kQuadSignedA = MakeQuadSigned(kSortedA);
constexpr auto kQuadSignedB = MakeQuadSigned(kSortedB);

}  // namespace

// The & 31 maps any int into 0 to 31. Selects 0, 4 and 14 return kEmpty, whose entries pointer is
// null.
const HuffmanTable& HuffmanPairTable(int tableSelect) { return kPairTables[tableSelect & 31]; }

// Only the lowest bit of the select counts: even values give table A and odd values give table B.
const HuffmanTable& HuffmanQuadTable(int count1TableSelect) { return kQuadTables[count1TableSelect & 1]; }

// The returned array has 1 << kHuffmanQuadBits entries, indexed by the next stream bits.
const uint16_t* HuffmanQuadSigned(int count1TableSelect) {
  return (count1TableSelect & 1) ? kQuadSignedB.data() : kQuadSignedA.data();
}

// Runs HuffmanSearch over the peeked bits from entry first. It returns the found entry in the same
// HuffmanPack form a direct fast slot holds, so both lookup paths yield one kind of value.
uint32_t HuffmanDecodeSearch(const HuffmanTable& table, uint32_t peek, int first) {
  return HuffmanPack(HuffmanSearch(table, peek, first));
}

}  // namespace mpegdec
