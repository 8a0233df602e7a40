// Printable pages of the exports. See html_writer.h.
#include "airtally/exports/html_writer.h"

#include "airtally/run_outputs.h"

namespace {

// Pending markup is written to the file once it reaches this many bytes (64 KiB).
constexpr size_t kFlushAt = 1 << 16;

// The character reference of a byte that markup gives a meaning; nullptr for
// the others.
const char* ReferenceOf(char c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&#39;";
    default: return nullptr;
  }
}

}  // namespace

void AppendHtmlEscaped(std::string_view text, std::string* out) {
  // Unescaped bytes are copied a run at a time: for "end&", "end" is appended, then "&amp;", and
  // run moves to 4, so the final append adds nothing.
  size_t run = 0;  // the start of the bytes not appended yet
  for (size_t i = 0; i < text.size(); ++i) {
    const char* reference = ReferenceOf(text[i]);
    if (reference == nullptr) continue;
    out->append(text.substr(run, i - run));
    out->append(reference);
    run = i + 1;
  }
  out->append(text.substr(run));
}

int HtmlWriter::Open(const char* path, const char* logEncoding) {
  error_ = 0;
  // An unknown encoding returns -2 before any file is created.
  if (!encoder_.Open(true, logEncoding)) return -2;
  page_.clear();
  // Room for one flush block plus a quarter more, so a row that crosses the threshold does not
  // make the buffer grow.
  page_.reserve(kFlushAt + kFlushAt / 4);
  inRow_ = false;
  failed_ = false;
  return CreateOutput(&file_, path, false, &error_);
}

// Unlike Row and EndRow, markup never triggers a flush.
void HtmlWriter::Markup(std::string_view markup) { page_.append(markup); }

void HtmlWriter::Escaped(std::string_view text) {
  AppendHtmlEscaped(encoder_.Encode(text), &page_);
}

void HtmlWriter::MakeEscaped(std::string_view text, std::string* escaped) {
  escaped->clear();
  AppendHtmlEscaped(encoder_.Encode(text), escaped);
}

void HtmlWriter::Row(std::string_view markup) {
  page_.append(markup);
  if (page_.size() >= kFlushAt) Flush();
}

void HtmlWriter::Cell() {
  // Only the first cell of a row opens the <tr>; EndRow closes it.
  if (!inRow_) page_.append("<tr>");
  inRow_ = true;
  page_.append("<td>");
}

void HtmlWriter::Text(std::string_view text) {
  Cell();
  Escaped(text);
  page_.append("</td>");
}

// Escaped but not passed through the encoder, for texts the writer makes itself, such as clock
// times.
void HtmlWriter::Plain(std::string_view text) {
  Cell();
  AppendHtmlEscaped(text, &page_);
  page_.append("</td>");
}

void HtmlWriter::Seconds(uint64_t milliseconds) {
  char text[32];
  Plain(ClockText(milliseconds, text));
}

void HtmlWriter::EndRow() {
  // A row with no cells writes nothing.
  if (inRow_) page_.append("</tr>\n");
  inRow_ = false;
  if (page_.size() >= kFlushAt) Flush();
}

void HtmlWriter::Flush() {
  // After the first failed write, later blocks are dropped but still cleared, so memory stays
  // bounded and error_ keeps the first failure's code.
  if (!page_.empty() && !failed_ &&
      file_.file().Write(page_.data(), page_.size()) != page_.size()) {
    failed_ = true;
    error_ = file_.file().LastError();
  }
  page_.clear();
}

OutputResult HtmlWriter::Close() {
  // A writer whose Open failed has no file to commit.
  if (!file_.file().IsOpen()) return kOutputNotWritten;
  Flush();
  // A failed write abandons the temporary file, so the file at the path stays as it was.
  if (failed_) {
    file_.Abandon();
    return kOutputNotWritten;
  }
  return CommitOutput(&file_, &error_);
}
