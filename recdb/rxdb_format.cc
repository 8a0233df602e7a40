// The RXDB header codec, the scrambling stream, companion names and the
// consistency count. Pure functions; any thread.
#include "recdb/rxdb_format.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/text_util.h"

namespace {

// Pairs each known version with the magic text at the start of the header.
struct MagicName {
  RxdbVersion version;
  const char* text;
};
constexpr MagicName kMagics[] = {
    {RxdbVersion::k10, "RXDB 1.0"},
    {RxdbVersion::k12, "RXDB 1.2"},
    {RxdbVersion::k13, "RXDB 1.3"},
    {RxdbVersion::k14, "RXDB 1.4"},
};

// Reads a little-endian word of n bytes at offset; bytes at dataSize or
// beyond read as zero.
uint32_t ReadBounded(const uint8_t* data, uint64_t dataSize, uint64_t offset, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) {
    uint64_t at = offset + static_cast<uint64_t>(i);
    uint32_t b = at < dataSize ? data[at] : 0;
    // Byte i fills bits 8i to 8i+7, so dataSize 10, offset 8 and n 4 read bytes 8 and 9, with
    // zeros above.
    v |= b << (8 * i);
  }
  return v;
}

}  // namespace

uint32_t ReadU32Le(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t ReadU16Le(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
void WriteU32Le(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
void WriteU16Le(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

const char* RxdbMagic(RxdbVersion version) {
  for (const MagicName& m : kMagics) {
    if (m.version == version) return m.text;
  }
  // An unknown version gives an empty magic, which BuildRxdbHeader leaves as zero bytes.
  return "";
}

bool ParseRxdbHeader(const uint8_t* bytes, size_t size, RxdbHeader* header) {
  *header = RxdbHeader{};
  if (bytes == nullptr || size < kRxdbHeaderSize) return false;
  // The magic is the terminated text at offset 0: eight characters and a NUL.
  for (const MagicName& m : kMagics) {
    if (std::memcmp(bytes, m.text, 8) == 0 && bytes[8] == 0) header->version = m.version;
  }
  if (header->version == RxdbVersion::kUnknown) return false;
  size_t n = 0;
  while (n < kRxdbTypeNameSize && bytes[10 + n] != 0) ++n;
  std::memcpy(header->typeName, bytes + 10, n);
  header->typeName[n] = '\0';
  header->recordCount = static_cast<int32_t>(ReadU32Le(bytes + 32));
  header->dataSize = static_cast<int32_t>(ReadU32Le(bytes + 36));
  header->classWordA = ReadU32Le(bytes + 40);
  header->fixedPartSize = ReadU16Le(bytes + 44);
  header->variableCount = ReadU16Le(bytes + 46);
  header->layoutWord1 = ReadU16Le(bytes + 48);
  header->layoutWord2 = ReadU16Le(bytes + 50);
  header->classWordB = ReadU32Le(bytes + 52);
  header->headerLength = ReadU32Le(bytes + 56);
  for (int i = 0; i < 5; ++i) header->reserved[i] = ReadU32Le(bytes + 60 + 4 * i);
  return true;
}

void BuildRxdbHeader(const RxdbHeader& header, uint8_t out[kRxdbHeaderSize]) {
  // The output is zero-filled first, so the NUL after the magic, the type name's terminator and
  // the gaps all come from memset. The type name is capped at kRxdbTypeNameSize - 1 bytes, leaving
  // a NUL inside its area.
  std::memset(out, 0, kRxdbHeaderSize);
  std::memcpy(out, RxdbMagic(header.version), std::strlen(RxdbMagic(header.version)));
  size_t n = strnlen(header.typeName, kRxdbTypeNameSize - 1);
  std::memcpy(out + 10, header.typeName, n);
  WriteU32Le(out + 32, static_cast<uint32_t>(header.recordCount));
  WriteU32Le(out + 36, static_cast<uint32_t>(header.dataSize));
  WriteU32Le(out + 40, header.classWordA);
  WriteU16Le(out + 44, header.fixedPartSize);
  WriteU16Le(out + 46, header.variableCount);
  WriteU16Le(out + 48, header.layoutWord1);
  WriteU16Le(out + 50, header.layoutWord2);
  WriteU32Le(out + 52, header.classWordB);
  WriteU32Le(out + 56, header.headerLength);
  for (int i = 0; i < 5; ++i) WriteU32Le(out + 60 + 4 * i, header.reserved[i]);
}

// Each byte advances the state once, and state_ carries across calls, so scrambling 10 bytes and
// then 5 matches one call on 15. Since it XORs, applying the same stream again restores the bytes.
void Scrambler::Apply(uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    state_ = state_ * 214013u + 2531011u;
    bytes[i] ^= static_cast<uint8_t>(state_ >> 16);  // low 8 bits of the 15-bit output
  }
}

void ScrambleBlock(uint8_t* bytes, size_t n) {
  // A fresh Scrambler for every call, so every block starts from the default state.
  Scrambler s;
  s.Apply(bytes, n);
}

// Replaces the extension of the last path component with ext, or appends ext when that component
// has no dot; dots in directory names are ignored. "a.d/song.db" with ".x" gives "a.d/song.x", and
// "a.d/song" gives "a.d/song.x". Returns false when the stem, ext and terminator don't fit.
bool CompanionPath(const char* path, const char* ext, char* out, size_t capacity) {
  size_t len = std::strlen(path);
  size_t nameStart = 0;
  for (size_t i = 0; i < len; ++i) {
    if (path[i] == '/' || path[i] == '\\') nameStart = i + 1;
  }
  size_t stem = len;
  for (size_t i = len; i > nameStart; --i) {
    if (path[i - 1] == '.') {
      stem = i - 1;
      break;
    }
  }
  if (stem + std::strlen(ext) + 1 > capacity) return false;
  std::memcpy(out, path, stem);
  out[stem] = '\0';
  return !AppendText(out, capacity, ext);
}

// Counts the ways records fail to tile [0, dataSize). In offset order, each record's 4-byte length
// must reach the next start exactly, and the last record must end at dataSize. Within each record
// the end entries must not decrease, and the last must not pass the length word. Offsets {0, 40}
// with lengths 40 and 60 give 0 errors for 100 bytes and 1 for 110.
int CountInconsistencies(const uint8_t* data, uint32_t dataSize, const uint32_t* offsets,
                         size_t count, uint32_t fixedPartSize, uint32_t variableCount) {
  if (count == 0) return 0;
  long long errors = 0;
  std::vector<uint32_t> sorted(offsets, offsets + count);
  std::sort(sorted.begin(), sorted.end());
  auto recordEnd = [&](uint32_t start) {
    return static_cast<uint64_t>(start) + ReadBounded(data, dataSize, start, 4);
  };
  for (size_t i = 0; i + 1 < sorted.size(); ++i) {
    // Two records at the same offset count here unless the first one's length is 0.
    if (recordEnd(sorted[i]) != sorted[i + 1]) ++errors;
  }
  if (recordEnd(sorted.back()) != dataSize) ++errors;
  for (size_t r = 0; r < count; ++r) {
    uint64_t table = static_cast<uint64_t>(offsets[r]) + fixedPartSize;
    for (uint32_t k = 1; k < variableCount; ++k) {
      uint32_t before = ReadBounded(data, dataSize, table + 2 * (k - 1), 2);
      uint32_t entry = ReadBounded(data, dataSize, table + 2 * k, 2);
      if (entry < before) ++errors;
    }
    if (variableCount >= 1) {
      uint32_t last = ReadBounded(data, dataSize, table + 2 * (variableCount - 1), 2);
      if (ReadBounded(data, dataSize, offsets[r], 4) < last) ++errors;
    }
  }
  // The total saturates at INT_MAX.
  return errors > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(errors);
}
