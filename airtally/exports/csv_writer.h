// Rows of comma-separated values as spreadsheets and upload portals take them
// (RFC 4180): fields quoted when they hold the delimiter, a quote or a line
// break, quotes doubled, CR LF after every row. Texts from the logs are
// written as their bytes are, or converted to UTF-8 from the logs' code page;
// a text that a spreadsheet would run as a formula is written so that it
// shows as text, unless the format asks for the raw texts.
// A CsvWriter belongs to one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "airtally/exports/table_writer.h"
#include "airtally/exports/text_encoder.h"
#include "airtally/run_outputs.h"
#include "platform/pending_file.h"

// How an export is written.
struct CsvFormat {
  char delimiter = ',';                   // ';' for locales whose decimal mark is a comma
  bool utf8 = false;                      // convert the log texts to UTF-8
  char logEncoding[64] = "windows-1252";  // the logs' code page, for utf8
  bool bom = false;                       // a UTF-8 byte order mark first (with utf8)
  bool raw = false;                       // texts as they are, formula-like ones included
};

// True when a spreadsheet would take text as a formula: it begins with '=',
// '+', '-' or '@'.
bool IsFormulaLike(std::string_view text);

// The decimal mark of the seconds: a comma when the delimiter is ';', else a
// point.
char DecimalMark(const CsvFormat& format);
// True when the delimiter is one of the bytes of the dates, times and seconds
// the exports make (digits, '-', ':', the decimal mark), so that those cells
// are quoted; otherwise they are written as IsoDateText, PutClock and
// PutSeconds (table_writer.h) make them.
bool MadeCellsQuoted(const CsvFormat& format);

class CsvWriter final : public TableWriter {
 public:
  // Starts the file for path (binary) as a temporary file beside it; path
  // itself is replaced only by a Close() that succeeds. Returns 0,
  // kOutputNotCreated (run_outputs.h) with the system's code in LastError(),
  // -2 when the log encoding is not known, or kOutputNotAFile.
  [[nodiscard]] int Open(const char* path, const CsvFormat& format);
  // One field of a log or catalogue text (converted when asked to; a
  // formula-like text gets a leading apostrophe unless the format is raw).
  void Text(std::string_view text) override;
  void Plain(std::string_view text) override;
  // The bytes that Text(text) or Plain(text) would write, without the
  // delimiter before them, into *cell: for a caller that writes the same
  // cell many times with Cell.
  void MakeTextCell(std::string_view text, std::string* cell);
  void MakePlainCell(std::string_view text, std::string* cell);
  // One field made by MakeTextCell or MakePlainCell, or several of them
  // joined by the delimiter.
  void Cell(std::string_view cell) {
    char* p = Lead(cell.size());
    if (!cell.empty()) std::memcpy(p, cell.data(), cell.size());
    used_ = static_cast<size_t>(p + cell.size() - rows_.get());
  }
  // Seconds with three decimals; the decimal mark is a comma when the
  // delimiter is ';', else a point.
  void Seconds(uint64_t milliseconds) override {
    if (madeQuoted_) {
      QuotedSeconds(milliseconds);
      return;
    }
    used_ = static_cast<size_t>(PutSeconds(Lead(kClockRoom), milliseconds, mark_) - rows_.get());
  }
  // The date and time cells the exports make, as Plain(IsoDateText(...)) and
  // Plain(ClockText(...)) write them (table_writer.h), without looking at
  // their bytes again when no digit or mark of theirs needs quoting.
  void Date(uint32_t dayNumber) {
    if (!haveDay_ || day_ != dayNumber) NewDay(dayNumber);
    if (madeQuoted_) {
      Plain(std::string_view(dayText_, dayLength_));
      return;
    }
    char* p = Lead(sizeof dayText_);
    std::memcpy(p, dayText_, sizeof dayText_);  // the whole array: a copy of fixed size
    used_ = static_cast<size_t>(p + dayLength_ - rows_.get());
  }
  void Clock(uint64_t milliseconds) {
    if (madeQuoted_) {
      QuotedClock(milliseconds);
      return;
    }
    used_ = static_cast<size_t>(PutClock(Lead(kClockRoom), milliseconds) - rows_.get());
  }
  // A row that the caller puts whole at the room returned, for at most n
  // bytes: its cells joined by the delimiter, without the line's end; the
  // dates, times and seconds as IsoDateText, PutClock and PutSeconds make
  // them, so only when MadeCellsQuoted is false. EndPutRow(end) takes the
  // bytes up to end and ends the row. Nothing else is written in between.
  char* PutRoom(size_t n) { return Room(n + 2); }
  void EndPutRow(char* end) {
    used_ = static_cast<size_t>(end - rows_.get());
    EndRow();
  }
  // Ends the row with CR LF.
  void EndRow() override {
    char* p = Room(2);
    p[0] = '\r';
    p[1] = '\n';
    used_ += 2;
    firstField_ = true;
    if (used_ >= kFlushAt) Flush();
  }
  // Writes what is left, closes and puts the file in place. Returns 0, or
  // kOutputNotWritten with the system's code in LastError() when a write,
  // the flush, the close or the rename failed; path then is as it was.
  OutputResult Close();
  int LastError() const { return error_; }

 private:
  // What the bytes of a text hold, as kinds_ marks them (csv_writer.cc).
  uint8_t Scan(std::string_view bytes) const;
  // A field of a log text: its bytes as written (converted; valid until the
  // next call), whether they are quoted, and the byte put before them.
  struct TextField {
    std::string_view bytes;
    bool quote;
    char lead;
  };
  TextField PrepareText(std::string_view text);
  // Appends one field; quote: it holds a byte that needs quoting. lead (0 for
  // none) is a byte written before the text, inside the quotes.
  void Field(std::string_view bytes, bool quote, char lead);
  // Room for n more bytes at the end of the rows; where they go.
  char* Room(size_t n) {
    if (capacity_ - used_ < n) Grow(n);
    return rows_.get() + used_;
  }
  // Room for a field of at most n bytes after its delimiter (none before the
  // row's first); where the field's bytes go.
  char* Lead(size_t n) {
    char* p = Room(1 + n);
    *p = format_.delimiter;
    p += firstField_ ? 0 : 1;
    firstField_ = false;
    return p;
  }
  void Grow(size_t n);
  void Flush();
  void NewDay(uint32_t dayNumber);
  void QuotedSeconds(uint64_t milliseconds);
  void QuotedClock(uint64_t milliseconds);

  static constexpr size_t kFlushAt = 1 << 16;  // rows are written in blocks of about this

  CsvFormat format_;
  TextEncoder encoder_;
  PendingFile file_;
  // Rows not written yet, flushed in blocks: used_ bytes of capacity_.
  std::unique_ptr<char[]> rows_;
  size_t used_ = 0;
  size_t capacity_ = 0;
  // Per byte: it makes a field quoted (delimiter, quote, CR, LF), and it is
  // not ASCII (the text may need converting); the four quoting bytes, each
  // repeated through a word, to look at eight bytes at a time.
  uint8_t kinds_[256] = {};
  uint64_t quoteWords_[4] = {};
  bool firstField_ = true;
  // A digit or a mark of the dates, times and seconds makes a field quoted
  // (a delimiter that is one of them).
  bool madeQuoted_ = false;
  char mark_ = '.';  // the decimal mark of the seconds
  // The last day Date wrote, and its text.
  bool haveDay_ = false;
  uint32_t day_ = 0;
  char dayText_[16] = {};
  size_t dayLength_ = 0;
  bool failed_ = false;
  int error_ = 0;
};
