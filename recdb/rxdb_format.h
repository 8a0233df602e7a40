// The RXDB file layout: header fields, versions, the scrambling generator,
// companion file names and the consistency count over a data area. The layout
// is described in docs/rxdb-format.md.
//
// Pure functions over caller-owned bytes; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kRxdbHeaderSize = 80;
constexpr size_t kRxdbFlagsSize = 4;
constexpr size_t kRxdbMagicSize = 10;
constexpr size_t kRxdbTypeNameSize = 22;
constexpr uint32_t kRxdbFlagScrambled = 1;
constexpr uint32_t kRecordLengthMask = 0x0FFFFFFFu;
constexpr uint32_t kRecordMarkMask = 0xF0000000u;

enum class RxdbVersion { kUnknown, k10, k12, k13, k14 };

// The header as stored, integers already in host order.
struct RxdbHeader {
  RxdbVersion version = RxdbVersion::kUnknown;
  char typeName[kRxdbTypeNameSize + 1] = {};  // always terminated
  int32_t recordCount = 0;                    // N
  int32_t dataSize = 0;                       // D
  uint32_t classWordA = 0;
  uint16_t fixedPartSize = 0;                 // F
  uint16_t variableCount = 0;                 // V
  uint16_t layoutWord1 = 0;
  uint16_t layoutWord2 = 0;
  uint32_t classWordB = 0;
  uint32_t headerLength = 0;                  // H as stored
  uint32_t reserved[5] = {};
};

// Decodes the 80-byte header at bytes[0..size). False when size is below 80 or
// the magic is none of the four versions.
bool ParseRxdbHeader(const uint8_t* bytes, size_t size, RxdbHeader* header);

// Encodes header into out[80]; the magic is that of header.version.
void BuildRxdbHeader(const RxdbHeader& header, uint8_t out[kRxdbHeaderSize]);

// "RXDB 1.0" and so on; "" for kUnknown.
const char* RxdbMagic(RxdbVersion version);

// Little-endian helpers.
uint32_t ReadU32Le(const uint8_t* p);
uint16_t ReadU16Le(const uint8_t* p);
void WriteU32Le(uint8_t* p, uint32_t v);
void WriteU16Le(uint8_t* p, uint16_t v);

// The scrambling stream: the 15-bit generator of the C runtime's rand() as
// Windows programs have it (state = state * 214013 + 2531011, output bits 16-30
// of the state), seeded with 1 at the start of each block. Byte i of a block is
// XORed with the low 8 bits of output i + 1. Applying it twice restores the
// bytes. Call Apply on consecutive pieces of one block in order.
class Scrambler {
 public:
  Scrambler() = default;
  void Apply(uint8_t* bytes, size_t n);

 private:
  uint32_t state_ = 1;
};

// Scrambles or unscrambles one whole block in place.
void ScrambleBlock(uint8_t* bytes, size_t n);

// Companion names of a database file: the extension of the file name (from
// its last '.' on, appended when there is none) replaced by ext (".$$$" or
// ".bak"). Returns false when the result does not fit.
bool CompanionPath(const char* path, const char* ext, char* out, size_t capacity);

// The consistency count of a variable-length data area: records at the given
// offsets (all below dataSize) tile [0, dataSize) without gaps or overlaps, and
// each record's end offset table is non-decreasing and within its length word.
// fixedPartSize and variableCount are the database's F and V. Bytes past
// dataSize read as zero.
int CountInconsistencies(const uint8_t* data, uint32_t dataSize, const uint32_t* offsets,
                         size_t count, uint32_t fixedPartSize, uint32_t variableCount);
