// RFC 4180 rows for the exports. See csv_writer.h.
#include "airtally/exports/csv_writer.h"

#include <algorithm>
#include <cstring>

#include "airtally/run_outputs.h"

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr uint8_t kQuotes = 1;    // kinds_: the byte makes a field quoted
constexpr uint8_t kNotAscii = 2;  // kinds_: 0x80 or above
// kOnes times a byte repeats that byte in all eight lanes of a word, which is how quoteWords_
// holds the quoting bytes; kHighBits picks the top bit of each lane.
constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// The high bit of some byte set when a byte of word is zero (none otherwise).
uint64_t ZeroByte(uint64_t word) { return (word - kOnes) & ~word & kHighBits; }

}  // namespace

// Only the first byte counts: "-5" is formula-like while "5-" is not, and an empty text never is.
bool IsFormulaLike(std::string_view text) {
  return !text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@');
}

char DecimalMark(const CsvFormat& format) { return format.delimiter == ';' ? ',' : '.'; }

// A ',' delimiter gives false even though ',' can be a decimal mark, because that mark is used
// only with ';'. A delimiter of '.', ':', '-' or any digit gives true.
bool MadeCellsQuoted(const CsvFormat& format) {
  // The cells made here hold digits, '-', ':' and '.', and the decimal comma
  // of the seconds only when ';' is the delimiter.
  for (char c : std::string_view("0123456789-:.")) {
    if (format.delimiter == c) return true;
  }
  return false;
}

int CsvWriter::Open(const char* path, const CsvFormat& format) {
  format_ = format;
  error_ = 0;
  // The tables are rebuilt at each Open because the delimiter can change from one file to the
  // next. kinds_ serves Scan's byte-by-byte tail and quoteWords_ its eight-byte words, both
  // holding the same four quoting bytes.
  for (int c = 0; c < 256; ++c) kinds_[c] = c >= 0x80 ? kNotAscii : 0;
  int q = 0;
  for (char c : {format.delimiter, '"', '\n', '\r'}) {
    kinds_[static_cast<unsigned char>(c)] |= kQuotes;
    quoteWords_[q++] = kOnes * static_cast<unsigned char>(c);
  }
  madeQuoted_ = MadeCellsQuoted(format);
  mark_ = DecimalMark(format);
  haveDay_ = false;
  // The encoder is opened before the file is created, so an unknown log encoding returns -2 and
  // nothing is left on disk.
  if (!encoder_.Open(format.utf8, format.logEncoding)) return -2;
  int created = CreateOutput(&file_, path, false, &error_);
  if (created != 0) return created;
  used_ = 0;
  // The buffer is allocated at 65536 + 16384 = 81920 bytes and kept across later Opens. A row that
  // pushes used_ past kFlushAt therefore usually fits without calling Grow.
  if (capacity_ < kFlushAt + kFlushAt / 4) {
    capacity_ = kFlushAt + kFlushAt / 4;
    rows_ = std::make_unique<char[]>(capacity_);
  }
  // The mark goes into the buffer before any row, so it becomes the file's first bytes. It is
  // written whenever bom is set.
  if (format.bom) {
    std::memcpy(Room(sizeof kByteOrderMark - 1), kByteOrderMark, sizeof kByteOrderMark - 1);
    used_ += sizeof kByteOrderMark - 1;
  }
  firstField_ = true;
  failed_ = false;
  return 0;
}

uint8_t CsvWriter::Scan(std::string_view bytes) const {
  const char* p = bytes.data();
  size_t n = bytes.size();
  uint64_t high = 0, quotes = 0;
  // In whole words, a byte equal to a quoting byte becomes zero after the XOR, and ZeroByte turns
  // that into a set high bit. high gathers every byte's top bit for the non-ASCII test, and the at
  // most seven bytes left over go through kinds_.
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    high |= word;
    quotes |= ZeroByte(word ^ quoteWords_[0]) | ZeroByte(word ^ quoteWords_[1]) |
              ZeroByte(word ^ quoteWords_[2]) | ZeroByte(word ^ quoteWords_[3]);
  }
  uint8_t seen = static_cast<uint8_t>(((high & kHighBits) != 0 ? kNotAscii : 0) |
                                      (quotes != 0 ? kQuotes : 0));
  for (; n > 0; ++p, --n) seen |= kinds_[static_cast<unsigned char>(*p)];
  return seen;
}

void CsvWriter::Grow(size_t n) {
  // Grows to at least double, or more when one field needs more. With capacity 81920, used_ 100
  // and n 400004 (a 200000-byte text), the new size is 400104.
  size_t capacity = std::max(capacity_ * 2, used_ + n);
  auto rows = std::make_unique<char[]>(capacity);
  if (used_ != 0) std::memcpy(rows.get(), rows_.get(), used_);
  rows_ = std::move(rows);
  capacity_ = capacity;
}

namespace {

// The field's bytes without the delimiter before it at p, which has room for
// 3 + 2 * bytes.size() of them; their number.
size_t PutField(char* p, std::string_view bytes, bool quote, char lead) {
  // The 3 + 2n bytes of room cover an opening quote, the lead, a closing quote and every byte
  // doubled at worst.
  char* start = p;
  if (quote) *p++ = '"';
  if (lead != 0) *p++ = lead;
  if (!quote) {
    if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
    p += bytes.size();
  } else {
    for (char c : bytes) {
      *p++ = c;
      if (c == '"') *p++ = '"';  // each quote doubled
    }
    *p++ = '"';
  }
  return static_cast<size_t>(p - start);
}

}  // namespace

void CsvWriter::Field(std::string_view bytes, bool quote, char lead) {
  // 4 + 2n is the delimiter plus PutField's worst case.
  char* p = Room(4 + 2 * bytes.size());
  size_t n = 0;
  if (!firstField_) p[n++] = format_.delimiter;
  firstField_ = false;
  used_ += n + PutField(p + n, bytes, quote, lead);
}

CsvWriter::TextField CsvWriter::PrepareText(std::string_view text) {
  // One look at the bytes says whether the text needs converting and quoting;
  // an ASCII text that the encoder keeps as it is needs no second look.
  uint8_t seen = Scan(text);
  std::string_view encoded = text;
  // The text is encoded when it holds non-ASCII bytes, or always when the encoder changes ASCII
  // too. It is scanned again only when the encoded bytes are not the input's own, because quoting
  // depends on the bytes actually written.
  if ((seen & kNotAscii) != 0 || !encoder_.KeepsAscii()) {
    encoded = encoder_.Encode(text);
    if (encoded.data() != text.data() || encoded.size() != text.size()) seen = Scan(encoded);
  }
  char lead = 0;
  // The formula test looks at the encoded bytes. The apostrophe's own kind is added so that the
  // field is quoted when the delimiter is '\''.
  if (!format_.raw && IsFormulaLike(encoded)) {
    lead = '\'';
    seen |= kinds_[static_cast<unsigned char>(lead)];
  }
  return {encoded, (seen & kQuotes) != 0, lead};
}

void CsvWriter::Text(std::string_view text) {
  TextField f = PrepareText(text);
  Field(f.bytes, f.quote, f.lead);
}

void CsvWriter::Plain(std::string_view text) { Field(text, (Scan(text) & kQuotes) != 0, 0); }

void CsvWriter::MakeTextCell(std::string_view text, std::string* cell) {
  TextField f = PrepareText(text);
  // The cell is sized for the worst case, then cut to what PutField wrote.
  cell->resize(3 + 2 * f.bytes.size());
  cell->resize(PutField(cell->data(), f.bytes, f.quote, f.lead));
}

void CsvWriter::MakePlainCell(std::string_view text, std::string* cell) {
  cell->resize(3 + 2 * text.size());
  cell->resize(PutField(cell->data(), text, (Scan(text) & kQuotes) != 0, 0));
}

void CsvWriter::QuotedSeconds(uint64_t milliseconds) {
  char text[kClockRoom];
  Plain(std::string_view(text, static_cast<size_t>(PutSeconds(text, milliseconds, mark_) - text)));
}

void CsvWriter::NewDay(uint32_t dayNumber) {
  dayLength_ = IsoDateText(dayNumber, dayText_).size();
  day_ = dayNumber;
  haveDay_ = true;
}

void CsvWriter::QuotedClock(uint64_t milliseconds) {
  char text[32];
  Plain(ClockText(milliseconds, text));
}

void CsvWriter::Flush() {
  // Once a write fails, later flushes drop their bytes without writing and the first system code
  // is kept. used_ returns to 0 either way, so the buffer does not keep growing.
  if (used_ != 0 && !failed_ && file_.file().Write(rows_.get(), used_) != used_) {
    failed_ = true;
    error_ = file_.file().LastError();
  }
  used_ = 0;
}

OutputResult CsvWriter::Close() {
  // A writer whose file is not open, as after a failed Open, has nothing to commit.
  if (!file_.file().IsOpen()) return kOutputNotWritten;
  Flush();
  // After a failed write the temporary file is abandoned, so path keeps its old contents.
  if (failed_) {
    file_.Abandon();
    return kOutputNotWritten;
  }
  return CommitOutput(&file_, &error_);
}
