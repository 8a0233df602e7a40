// A printable HTML page for an export: our own markup around one table whose
// cells are escaped texts. Every text from the logs or the catalogue is
// converted to UTF-8 (the page says so) and escaped (& < > " '), so a logged
// name can never become markup. One thread per writer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "airtally/exports/table_writer.h"
#include "airtally/exports/text_encoder.h"
#include "airtally/run_outputs.h"
#include "platform/pending_file.h"

class HtmlWriter : public TableWriter {
 public:
  // Starts the page for path as a temporary file beside it, texts converted
  // from logEncoding. Returns what CreateOutput returns (run_outputs.h), -2
  // when the encoding is not known; the system's code in LastError().
  [[nodiscard]] int Open(const char* path, const char* logEncoding);
  // Markup of our own, written as it is.
  void Markup(std::string_view markup);
  // A text of the logs or the catalogue, converted and escaped.
  void Escaped(std::string_view text);
  // The bytes Escaped(text) would write, into *escaped: for a caller that
  // writes the same text many times.
  void MakeEscaped(std::string_view text, std::string* escaped);
  // A whole table row of markup made by the caller (<tr>...</tr>), written as
  // it is; flushed as EndRow flushes.
  void Row(std::string_view markup);

  // Table cells (<td>), a row opened by its first cell.
  void Text(std::string_view text) override;
  void Plain(std::string_view text) override;
  void Seconds(uint64_t milliseconds) override;
  void EndRow() override;

  // Puts the page in place: 0 or kOutputNotWritten (run_outputs.h).
  OutputResult Close();
  // Drops the page unwritten; the file at its path stays as it was.
  void Abandon() { file_.Abandon(); }
  int LastError() const { return error_; }

 private:
  void Cell();
  void Flush();

  TextEncoder encoder_;
  PendingFile file_;
  std::string page_;  // markup not written yet, flushed in blocks
  bool inRow_ = false;
  bool failed_ = false;
  int error_ = 0;
};

// text with & < > " ' as character references, appended to out.
void AppendHtmlEscaped(std::string_view text, std::string* out);
