// RFC 4180 rows for the exports. See csv_writer.h.
#include "airtally/exports/csv_writer.h"

#include "airtally/run_outputs.h"

namespace {

constexpr size_t kFlushAt = 1 << 16;
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr uint8_t kQuotes = 1;    // kinds_: the byte makes a field quoted
constexpr uint8_t kNotAscii = 2;  // kinds_: 0x80 or above

}  // namespace

bool IsFormulaLike(std::string_view text) {
  return !text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@');
}

int CsvWriter::Open(const char* path, const CsvFormat& format) {
  format_ = format;
  error_ = 0;
  for (int c = 0; c < 256; ++c) kinds_[c] = c >= 0x80 ? kNotAscii : 0;
  for (char c : {format.delimiter, '"', '\n', '\r'}) kinds_[static_cast<unsigned char>(c)] |= kQuotes;
  if (!encoder_.Open(format.utf8, format.logEncoding)) return -2;
  int created = CreateOutput(&file_, path, false, &error_);
  if (created != 0) return created;
  row_.clear();
  row_.reserve(kFlushAt + kFlushAt / 4);
  if (format.bom) row_.append(kByteOrderMark);
  firstField_ = true;
  failed_ = false;
  return 0;
}

uint8_t CsvWriter::Scan(std::string_view bytes) const {
  uint8_t seen = 0;
  for (char c : bytes) seen |= kinds_[static_cast<unsigned char>(c)];
  return seen;
}

void CsvWriter::Field(std::string_view bytes, bool quote, char lead) {
  if (!firstField_) row_.push_back(format_.delimiter);
  firstField_ = false;
  if (quote) row_.push_back('"');
  if (lead != 0) row_.push_back(lead);
  if (!quote) {
    row_.append(bytes);
    return;
  }
  // Each quote doubled: the text up to and including it, then one more.
  for (size_t at = bytes.find('"'); at != std::string_view::npos; at = bytes.find('"')) {
    row_.append(bytes.substr(0, at + 1));
    row_.push_back('"');
    bytes.remove_prefix(at + 1);
  }
  row_.append(bytes);
  row_.push_back('"');
}

void CsvWriter::Text(std::string_view text) {
  // One look at the bytes says whether the text needs converting and quoting;
  // an ASCII text that the encoder keeps as it is needs no second look.
  uint8_t seen = Scan(text);
  std::string_view encoded = text;
  if ((seen & kNotAscii) != 0 || !encoder_.KeepsAscii()) {
    encoded = encoder_.Encode(text);
    if (encoded.data() != text.data() || encoded.size() != text.size()) seen = Scan(encoded);
  }
  char lead = 0;
  if (!format_.raw && IsFormulaLike(encoded)) {
    lead = '\'';
    seen |= kinds_[static_cast<unsigned char>(lead)];
  }
  Field(encoded, (seen & kQuotes) != 0, lead);
}

void CsvWriter::Plain(std::string_view text) { Field(text, (Scan(text) & kQuotes) != 0, 0); }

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
  Plain(std::string_view(p, static_cast<size_t>(text + sizeof text - p)));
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
