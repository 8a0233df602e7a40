// Helpers shared by the recdb tests.
#include "recdb/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/ui_hooks.h"

namespace {
// File-scope list shared by every MessageBoxRecorder; constructing a recorder clears it, so
// overlapping recorders would see each other's boxes.
std::vector<MessageBoxRecorder::Box> g_boxes;
// Installed as the message box hook: records text, caption and flags, and answers every box with
// 1.
int RecordBox(const char* text, const char* caption, unsigned flags) {
  g_boxes.push_back({text, caption, flags});
  return 1;
}
}  // namespace

// Builds one record: 4-byte length word, fixed bytes from offset 4 up to F, a 2-byte end offset
// per text at F + 2k, then the texts; each end is the record size after that text is appended.
// With F = 8 and {"ab", "c"}: start 12, ends 14 and 15, length 15.
std::vector<uint8_t> MakeRecord(int fixedPartSize, const std::vector<std::string>& texts,
                                const std::vector<uint8_t>& fixedBytes) {
  size_t start = static_cast<size_t>(fixedPartSize) + 2 * texts.size();
  std::vector<uint8_t> record(start, 0);
  // Fixed bytes beyond F - 4 are dropped rather than spilling into the end-offset table.
  for (size_t i = 0; i < fixedBytes.size() && 4 + i < static_cast<size_t>(fixedPartSize); ++i) {
    record[4 + i] = fixedBytes[i];
  }
  for (size_t k = 0; k < texts.size(); ++k) {
    record.insert(record.end(), texts[k].begin(), texts[k].end());
    // Written through data() after the insert, since the insert may move the buffer.
    WriteU16Le(record.data() + fixedPartSize + 2 * k, static_cast<uint16_t>(record.size()));
  }
  WriteU32Le(record.data(), static_cast<uint32_t>(record.size()));
  return record;
}

// Lays out header, offset table and data. When spec.offsets is empty, each offset is where its
// record lands; recordCount or dataSize of -1 is derived from the records. Header words go at 32
// (N), 36 (D), 44 (F), 46 (V) and 56 (H).
std::vector<uint8_t> MakeImage(const ImageSpec& spec) {
  std::vector<uint8_t> data;
  std::vector<uint32_t> offsets = spec.offsets;
  bool automatic = offsets.empty();
  for (const auto& r : spec.records) {
    if (automatic) offsets.push_back(static_cast<uint32_t>(data.size()));
    data.insert(data.end(), r.begin(), r.end());
  }
  std::vector<uint8_t> image(kRxdbHeaderSize, 0);
  std::memcpy(image.data(), spec.magic, std::strlen(spec.magic));
  std::memcpy(image.data() + 10, spec.typeName, std::strlen(spec.typeName));
  int64_t n = spec.recordCount != -1 ? spec.recordCount : static_cast<int64_t>(offsets.size());
  int64_t d = spec.dataSize != -1 ? spec.dataSize : static_cast<int64_t>(data.size());
  WriteU32Le(image.data() + 32, static_cast<uint32_t>(n));
  WriteU32Le(image.data() + 36, static_cast<uint32_t>(d));
  WriteU16Le(image.data() + 44, static_cast<uint16_t>(spec.fixedPartSize));
  WriteU16Le(image.data() + 46, static_cast<uint16_t>(spec.variableCount));
  WriteU32Le(image.data() + 56, spec.headerLength);
  // H = 84 is the 80-byte header plus the 4-byte flags word carrying the scrambled bit; any other
  // H above 80 is padded with 0xEE bytes.
  if (spec.headerLength == 84) {
    uint8_t flags[4];
    WriteU32Le(flags, spec.scrambled ? 1 : 0);
    image.insert(image.end(), flags, flags + 4);
  } else if (spec.headerLength > 80) {
    image.resize(spec.headerLength, 0xEE);
  }
  std::vector<uint8_t> table(4 * offsets.size());
  for (size_t i = 0; i < offsets.size(); ++i) WriteU32Le(table.data() + 4 * i, offsets[i]);
  if (spec.scrambled) {
    // Table and data are separate blocks, each scrambled from seed 1.
    ScrambleBlock(table.data(), table.size());
    ScrambleBlock(data.data(), data.size());
  }
  image.insert(image.end(), table.begin(), table.end());
  image.insert(image.end(), data.begin(), data.end());
  return image;
}

// A type-1 song: 14 texts with Artist, Title and File at 0, 4 and 7, and F = 81. Fixed index is
// offset minus 4, so Media at 64 lands at index 60 and Folder at 79..80 gets 0x7FFF.
std::vector<uint8_t> MakeSong(const std::string& artist, const std::string& title,
                              const std::string& file, char media) {
  std::vector<std::string> texts(14);
  texts[0] = artist;
  texts[4] = title;
  texts[7] = file;
  std::vector<uint8_t> fixed(77, 0);
  fixed[64 - 4] = static_cast<uint8_t>(media);
  fixed[79 - 4] = 0xFF;  // Folder 32767
  fixed[80 - 4] = 0x7F;
  return MakeRecord(81, texts, fixed);
}

// Clears earlier boxes and routes message boxes to RecordBox until the destructor resets the hook
// to nullptr.
MessageBoxRecorder::MessageBoxRecorder() {
  g_boxes.clear();
  SetMessageBoxHook(RecordBox);
}
MessageBoxRecorder::~MessageBoxRecorder() { SetMessageBoxHook(nullptr); }
const std::vector<MessageBoxRecorder::Box>& MessageBoxRecorder::boxes() const { return g_boxes; }
void MessageBoxRecorder::clear() { g_boxes.clear(); }

// Wipes any earlier folder of that name under the test temp directory, so each call starts with an
// empty folder.
std::string ScratchFolder(const char* name) {
  std::filesystem::path p = std::filesystem::path(testing::TempDir()) / "recdb_test" / name;
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p.string();
}

// Opened in binary mode so bytes come back unchanged; a file that cannot be opened gives an empty
// vector.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
