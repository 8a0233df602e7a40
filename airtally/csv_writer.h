// Rows of comma-separated values as spreadsheets and upload portals take them
// (RFC 4180): fields quoted when they hold the delimiter, a quote or a line
// break, quotes doubled, CR LF after every row. Texts from the logs are
// written as their bytes are, or converted to UTF-8 from the logs' code page.
// A CsvWriter belongs to one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pending_file.h"
#include "platform/text_convert.h"

// How an export is written.
struct CsvFormat {
  char delimiter = ',';                   // ';' for locales whose decimal mark is a comma
  bool utf8 = false;                      // convert the log texts to UTF-8
  char logEncoding[64] = "windows-1252";  // the logs' code page, for utf8
};

// True for the names that mean Windows-1252 ("windows-1252", "cp1252",
// "1252") and UTF-8 ("utf-8", "utf8"), letter case ignored.
bool IsCp1252Name(const char* name);
bool IsUtf8Name(const char* name);

class CsvWriter {
 public:
  // Starts the file for path (binary) as a temporary file beside it; path
  // itself is replaced only by a Close() that succeeds. Returns 0,
  // kOutputNotCreated (run_outputs.h) with the system's code in LastError(),
  // -2 when the log encoding is not known, or kOutputNotAFile.
  int Open(const char* path, const CsvFormat& format);
  // One field of a log or catalogue text (converted when asked to).
  void Text(std::string_view text);
  // One field of ASCII text the export makes itself: dates, times, numbers.
  void Plain(std::string_view text);
  // Seconds with three decimals; the decimal mark is a comma when the
  // delimiter is ';', else a point.
  void Seconds(uint32_t milliseconds);
  // Ends the row with CR LF.
  void EndRow();
  // Writes what is left, closes and puts the file in place. Returns 0, or
  // kOutputNotWritten with the system's code in LastError() when a write,
  // the flush, the close or the rename failed; path then is as it was.
  int Close();
  int LastError() const { return error_; }

 private:
  void Field(std::string_view bytes);
  void Flush();

  CsvFormat format_;
  enum class Convert { kNone, kCp1252, kUtf8, kSystem } convert_ = Convert::kNone;
  TextConverter converter_;
  PendingFile file_;
  std::string row_;
  std::string converted_;
  bool firstField_ = true;
  bool failed_ = false;
  int error_ = 0;
};
