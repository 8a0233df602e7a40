// Helpers shared by the recdb tests: RXDB images built in memory, a message
// box recorder, scratch folders and the crash log sent to a scratch file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "recdb/rxdb_format.h"

// One variable-length record: fixed part of F bytes (length word first, the
// given fixed bytes from offset 4), the end offset table and the texts.
std::vector<uint8_t> MakeRecord(int fixedPartSize, const std::vector<std::string>& texts,
                                const std::vector<uint8_t>& fixedBytes = {});

struct ImageSpec {
  const char* magic = "RXDB 1.0";
  const char* typeName = "Orvo Songs 1.1";
  int fixedPartSize = 81;
  int variableCount = 14;
  uint32_t headerLength = 80;
  bool scrambled = false;           // writes the flags word (H must be 84)
  std::vector<std::vector<uint8_t>> records;
  std::vector<uint32_t> offsets;    // empty: records back to back
  int64_t recordCount = -1;         // -1: records.size()
  int64_t dataSize = -1;            // -1: the records' total size
};

// A whole file image. Scrambles when spec.scrambled.
std::vector<uint8_t> MakeImage(const ImageSpec& spec);

// A songs type 1 record with the given Artist, Title, File and Media.
std::vector<uint8_t> MakeSong(const std::string& artist, const std::string& title,
                              const std::string& file, char media);

// Records every message box while alive and answers OK.
class MessageBoxRecorder {
 public:
  MessageBoxRecorder();
  ~MessageBoxRecorder();
  struct Box {
    std::string text, caption;
    unsigned flags;
  };
  const std::vector<Box>& boxes() const;
  void clear();
};

// A fresh, empty scratch folder for one test (no trailing separator).
std::string ScratchFolder(const char* name);
std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::string ReadText(const std::string& path);
