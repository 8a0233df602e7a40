// Test helpers: WAVE and MPEG header bytes built in memory, temporary files.
// Tests only; one thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using Bytes = std::vector<uint8_t>;

inline void AppendLe(Bytes* b, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void AppendText(Bytes* b, const char* text) {
  for (const char* p = text; *p; ++p) b->push_back(static_cast<uint8_t>(*p));
}
inline void AppendChunk(Bytes* b, const char* id, const Bytes& payload) {
  AppendText(b, id);
  AppendLe(b, static_cast<uint32_t>(payload.size()), 4);
  b->insert(b->end(), payload.begin(), payload.end());
}

// A format chunk payload; extra > 0 appends an extension of that many bytes.
inline Bytes FormatPayload(int tag, int channels, uint32_t frequency, int bits, int extra = 0) {
  Bytes f;
  AppendLe(&f, static_cast<uint32_t>(tag), 2);
  AppendLe(&f, static_cast<uint32_t>(channels), 2);
  AppendLe(&f, frequency, 4);
  AppendLe(&f, frequency * static_cast<uint32_t>(channels * bits / 8), 4);
  AppendLe(&f, static_cast<uint32_t>(channels * bits / 8), 2);
  AppendLe(&f, static_cast<uint32_t>(bits), 2);
  for (int i = 0; i < extra; ++i) f.push_back(0);
  return f;
}

// "RIFF" size "WAVE" followed by the given chunks (already encoded).
inline Bytes Riff(const Bytes& chunks) {
  Bytes b;
  AppendText(&b, "RIFF");
  AppendLe(&b, static_cast<uint32_t>(chunks.size() + 4), 4);
  AppendText(&b, "WAVE");
  b.insert(b.end(), chunks.begin(), chunks.end());
  return b;
}

// A plain WAVE: "fmt " then "data" holding data.
inline Bytes SimpleWave(int tag, int channels, uint32_t frequency, int bits, const Bytes& data) {
  Bytes chunks;
  AppendChunk(&chunks, "fmt ", FormatPayload(tag, channels, frequency, bits));
  AppendChunk(&chunks, "data", data);
  return Riff(chunks);
}

// 16-bit samples as little-endian bytes.
inline Bytes SampleBytes(const std::vector<int16_t>& samples) {
  Bytes b;
  for (int16_t s : samples) AppendLe(&b, static_cast<uint16_t>(s), 2);
  return b;
}

// A fresh path in the test's temporary folder.
inline std::string TempPath(const std::string& name) {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string leaf = std::string("lfmedia_") + info->test_suite_name() + "_" + info->name() + "_" + name;
  for (char& c : leaf) {
    if (c == '/') c = '_';
  }
  std::string path = ::testing::TempDir() + leaf;
  std::remove(path.c_str());
  return path;
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  if (!bytes.empty()) {
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  }
  std::fclose(f);
}

inline Bytes ReadBytes(const std::string& path) {
  Bytes b;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return b;
  int c;
  while ((c = std::fgetc(f)) != EOF) b.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  return b;
}
