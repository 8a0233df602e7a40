// Printable pages of the exports. See html_writer.h.
#include "airtally/exports/html_writer.h"

#include "airtally/run_outputs.h"

void AppendHtmlEscaped(std::string_view text, std::string* out) {
  size_t special = text.find_first_of("&<>\"'");
  if (special == std::string_view::npos) {
    out->append(text);
    return;
  }
  out->append(text.substr(0, special));
  for (char c : text.substr(special)) {
    switch (c) {
      case '&': out->append("&amp;"); break;
      case '<': out->append("&lt;"); break;
      case '>': out->append("&gt;"); break;
      case '"': out->append("&quot;"); break;
      case '\'': out->append("&#39;"); break;
      default: out->push_back(c);
    }
  }
}

int HtmlWriter::Open(const char* path, const char* logEncoding) {
  error_ = 0;
  if (!encoder_.Open(true, logEncoding)) return -2;
  page_.clear();
  inRow_ = false;
  return CreateOutput(&file_, path, false, &error_);
}

void HtmlWriter::Markup(std::string_view markup) { page_.append(markup); }

void HtmlWriter::Escaped(std::string_view text) {
  AppendHtmlEscaped(encoder_.Encode(text), &page_);
}

void HtmlWriter::Cell() {
  if (!inRow_) page_.append("<tr>");
  inRow_ = true;
  page_.append("<td>");
}

void HtmlWriter::Text(std::string_view text) {
  Cell();
  Escaped(text);
  page_.append("</td>");
}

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
  if (inRow_) page_.append("</tr>\n");
  inRow_ = false;
}

int HtmlWriter::Close() {
  if (!file_.file().IsOpen()) return kOutputNotWritten;
  if (file_.file().Write(page_.data(), page_.size()) != page_.size()) {
    error_ = file_.file().LastError();
    file_.Abandon();
    return kOutputNotWritten;
  }
  return CommitOutput(&file_, &error_);
}
