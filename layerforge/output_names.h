// Which output a conversion may write, beyond the one-name-per-pass rule of the
// watcher: an output is never put over
//   - an earlier output of another input whose original is gone (deleted after
//     that conversion): it is the only copy of that recording;
//   - another file that is itself an input, when the input and output folders
//     are one folder;
//   - a file the converter keeps in its home folder (settings, marks, the
//     temporary WAVE file and their lock and backup files).
// OutputRecord remembers which input made which output, in this run and, in
// the file "Layerforge.outputs" of the home folder, from one run to the next.
// Worker thread; the caller serialises calls on one record.
//
// Record file, text: a header line "Layerforge outputs 1", then one line per
// output made:
//   <device> <file id> <size> <modified> <output path> TAB <input path>
// numbers in decimal, the output's identity as it was put in place; in both
// paths '\' is written "\\", a tab "\t", a line feed "\n" and a carriage
// return "\r". Only lines ending in a line feed count; lines that do not
// parse are skipped; a later line for the same output wins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/output_guard.h"
#include "platform/file_identity.h"

// The record file's name in the home folder.
constexpr char kOutputRecordName[] = "Layerforge.outputs";

class OutputRecord {
 public:
  // outPath, with identity as put in place, was made from inPath.
  void Made(const std::string& outPath, const std::string& inPath, const FileIdentity& identity);
  // The input that made the file now at outPath (same identity), or nullptr
  // when no conversion of this run made that file.
  const std::string* MadeFrom(const std::string& outPath) const;

  // Adds the entries of the record file text (never reads outside
  // data[0..size)); entries already held for the same output stay.
  void Parse(const uint8_t* data, size_t size);
  // The record file text of the entries whose output is still the file that
  // was made (the others can no longer be told apart from a stranger's file).
  std::string Format() const;
  // Reads the record file at path (missing or unreadable: nothing added).
  void Load(const char* path);
  // Merges what the file at path holds now (another converter of the same
  // home may have added to it), then writes it whole through a temporary
  // file. 0, or -1 when it could not be written (the record still holds in
  // memory for this run).
  int Save(const char* path);

 private:
  struct Entry {
    std::string outPath;
    std::string inPath;
    FileIdentity identity;
  };
  std::vector<Entry> entries_;
};

// Fills guard with the files the converter keeps: its temporary file, and in
// homeFolder its settings, marks and their backup, lock and temporary files.
void KeepConverterFiles(OutputGuard* guard, const char* homeFolder, const char* temporary);

// A refusal: the text after "<input path>: " of the log line, or empty when
// the output may be written. own: filled by KeepConverterFiles.
std::string OutputRefusal(const OutputRecord& record, const OutputGuard& own, const char* inPath,
                          const char* outPath, bool oneFolder);
