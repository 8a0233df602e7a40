// Which output a conversion may write, beyond the one-name-per-pass rule of the
// watcher: an output is never put over
//   - an earlier output of another input whose original is gone (deleted after
//     that conversion): it is the only copy of that recording;
//   - another file that is itself an input, when the input and output folders
//     are one folder;
//   - a file the converter keeps in its home folder (settings, marks, the
//     temporary WAVE file and their lock and backup files).
// OutputRecord remembers, for this run, which input made which output. Worker
// thread; the caller serialises calls on one record.
#pragma once

#include <string>
#include <vector>

#include "common/output_guard.h"
#include "platform/file_identity.h"

class OutputRecord {
 public:
  // outPath, with identity as put in place, was made from inPath.
  void Made(const std::string& outPath, const std::string& inPath, const FileIdentity& identity);
  // The input that made the file now at outPath (same identity), or nullptr
  // when no conversion of this run made that file.
  const std::string* MadeFrom(const std::string& outPath) const;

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
