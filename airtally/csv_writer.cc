// RFC 4180 rows for the exports. See csv_writer.h.
#include "airtally/csv_writer.h"

#include <cstring>

#include "airtally/run_outputs.h"
#include "common/cp1252.h"

namespace {

// Rows collect in row_ and are written out once 65536 bytes or more are held at the end of a row,
// and again at Close.
constexpr size_t kFlushAt = 1 << 16;

// Compares names with ASCII-only case folding. Both names must end together, so "utf-8x" does not
// match "utf-8".
bool SameName(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
    char y = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b - 'A' + 'a') : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

}  // namespace

bool IsCp1252Name(const char* name) {
  return SameName(name, "windows-1252") || SameName(name, "cp1252") || SameName(name, "1252");
}

bool IsUtf8Name(const char* name) { return SameName(name, "utf-8") || SameName(name, "utf8"); }

// A conversion is chosen only when the output is UTF-8. The known names are handled in-process;
// any other name goes to converter_, and if it is refused, -2 is returned before any file is
// created. Otherwise CreateOutput's code is passed on, and the state of the row is reset only on
// success.
int CsvWriter::Open(const char* path, const CsvFormat& format) {
  format_ = format;
  convert_ = Convert::kNone;
  error_ = 0;
  if (format.utf8) {
    if (IsCp1252Name(format.logEncoding)) {
      convert_ = Convert::kCp1252;
    } else if (IsUtf8Name(format.logEncoding)) {
      convert_ = Convert::kUtf8;
    } else if (converter_.Open(format.logEncoding) == 0) {
      convert_ = Convert::kSystem;
    } else {
      return -2;
    }
  }
  int created = CreateOutput(&file_, path, false, &error_);
  if (created != 0) return created;
  row_.clear();
  firstField_ = true;
  failed_ = false;
  return 0;
}

void CsvWriter::Field(std::string_view bytes) {
  if (!firstField_) row_.push_back(format_.delimiter);
  firstField_ = false;
  bool quote = false;
  for (char c : bytes) {
    // A field is quoted if it holds the delimiter, a quote, CR or LF. Inside the quotes each quote
    // is doubled, so with a comma delimiter a"b becomes "a""b".
    if (c == format_.delimiter || c == '"' || c == '\n' || c == '\r') {
      quote = true;
      break;
    }
  }
  if (!quote) {
    row_.append(bytes);
    return;
  }
  row_.push_back('"');
  for (char c : bytes) {
    if (c == '"') row_.push_back('"');
    row_.push_back(c);
  }
  row_.push_back('"');
}

void CsvWriter::Text(std::string_view text) {
  // Text is converted to UTF-8 only when Open chose a conversion; Plain never converts.
  if (convert_ == Convert::kNone) {
    Field(text);
    return;
  }
  converted_.clear();
  switch (convert_) {
    case Convert::kCp1252:
      AppendCp1252AsUtf8(text.data(), text.size(), &converted_);
      break;
    case Convert::kUtf8:
      AppendValidUtf8(text.data(), text.size(), &converted_);
      break;
    case Convert::kSystem:
      converter_.Convert(text.data(), text.size(), &converted_);
      break;
    case Convert::kNone:
      break;
  }
  Field(converted_);
}

void CsvWriter::Plain(std::string_view text) { Field(text); }

// The digits are built from right to left: 180000 ms gives "180.000", and with a ';' delimiter the
// decimal mark becomes a comma, as in "180,000". There are always three fraction digits and at
// least one whole digit, so 5 ms gives "0.005".
void CsvWriter::Seconds(uint32_t milliseconds) {
  char text[24];
  char* p = text + sizeof text;
  uint32_t fraction = milliseconds % 1000u;
  for (int i = 0; i < 3; ++i, fraction /= 10u) *--p = static_cast<char>('0' + fraction % 10u);
  *--p = format_.delimiter == ';' ? ',' : '.';
  uint32_t whole = milliseconds / 1000u;
  do {
    *--p = static_cast<char>('0' + whole % 10u);
    whole /= 10u;
  } while (whole != 0);
  Field(std::string_view(p, static_cast<size_t>(text + sizeof text - p)));
}

void CsvWriter::EndRow() {
  row_.append("\r\n");
  firstField_ = true;
  if (row_.size() >= kFlushAt) Flush();
}

void CsvWriter::Flush() {
  // After the first failed write, later flushes drop their rows unwritten, and error_ keeps the
  // first error.
  if (!row_.empty() && !failed_ && file_.file().Write(row_.data(), row_.size()) != row_.size()) {
    failed_ = true;
    error_ = file_.file().LastError();
  }
  row_.clear();
}

int CsvWriter::Close() {
  // An output that was never opened reports kOutputNotWritten. After any failed write the file is
  // abandoned instead of committed.
  if (!file_.file().IsOpen()) return kOutputNotWritten;
  Flush();
  if (failed_) {
    file_.Abandon();
    return kOutputNotWritten;
  }
  return CommitOutput(&file_, &error_);
}
