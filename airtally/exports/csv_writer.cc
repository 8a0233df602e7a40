// RFC 4180 rows for the exports. See csv_writer.h.
#include "airtally/exports/csv_writer.h"

#include "airtally/run_outputs.h"

namespace {

constexpr size_t kFlushAt = 1 << 16;
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

}  // namespace

bool IsFormulaLike(std::string_view text) {
  return !text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@');
}

int CsvWriter::Open(const char* path, const CsvFormat& format) {
  format_ = format;
  error_ = 0;
  for (bool& q : quoted_) q = false;
  for (unsigned char c : {static_cast<unsigned char>(format.delimiter), static_cast<unsigned char>('"'),
                          static_cast<unsigned char>('\n'), static_cast<unsigned char>('\r')}) {
    quoted_[c] = true;
  }
  if (!encoder_.Open(format.utf8, format.logEncoding)) return -2;
  int created = CreateOutput(&file_, path, false, &error_);
  if (created != 0) return created;
  row_.clear();
  if (format.bom) row_.append(kByteOrderMark);
  firstField_ = true;
  failed_ = false;
  return 0;
}

void CsvWriter::Field(std::string_view bytes) {
  if (!firstField_) row_.push_back(format_.delimiter);
  firstField_ = false;
  bool quote = false;
  for (char c : bytes) {
    if (quoted_[static_cast<unsigned char>(c)]) {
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
  std::string_view encoded = encoder_.Encode(text);
  if (format_.raw || !IsFormulaLike(encoded)) {
    Field(encoded);
    return;
  }
  std::string shown;
  shown.reserve(encoded.size() + 1);
  shown.push_back('\'');
  shown.append(encoded);
  Field(shown);
}

void CsvWriter::Plain(std::string_view text) { Field(text); }

void CsvWriter::Seconds(uint64_t milliseconds) {
  char text[32];
  char* p = text + sizeof text;
  uint64_t fraction = milliseconds % 1000u;
  for (int i = 0; i < 3; ++i, fraction /= 10u) *--p = static_cast<char>('0' + fraction % 10u);
  *--p = format_.delimiter == ';' ? ',' : '.';
  uint64_t whole = milliseconds / 1000u;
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
  if (!row_.empty() && !failed_ && file_.file().Write(row_.data(), row_.size()) != row_.size()) {
    failed_ = true;
    error_ = file_.file().LastError();
  }
  row_.clear();
}

int CsvWriter::Close() {
  if (!file_.file().IsOpen()) return kOutputNotWritten;
  Flush();
  if (failed_) {
    file_.Abandon();
    return kOutputNotWritten;
  }
  return CommitOutput(&file_, &error_);
}
