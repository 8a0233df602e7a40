// POSIX side of text_convert.h: iconv, resumed after every invalid byte.
#include <errno.h>
#include <iconv.h>

#include "platform/text_convert.h"

namespace {
constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD
iconv_t Handle(void* h) { return static_cast<iconv_t>(h); }
}  // namespace

TextConverter::~TextConverter() {
  if (handle_ != nullptr) iconv_close(Handle(handle_));
}

// When iconv_open fails, handle_ is left as it was, so a converter that never opened makes Convert
// do nothing.
int TextConverter::Open(const char* encoding) {
  iconv_t h = iconv_open("UTF-8", encoding);
  if (h == reinterpret_cast<iconv_t>(-1)) return -1;
  handle_ = h;
  return 0;
}

void TextConverter::Convert(const char* text, size_t size, std::string* out) {
  if (handle_ == nullptr) return;
  // Resets the shift state, so whatever the previous call left cannot change how this text starts.
  iconv(Handle(handle_), nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(text);
  size_t left = size;
  char buffer[1024];
  while (left > 0) {
    char* to = buffer;
    size_t room = sizeof buffer;
    size_t r = iconv(Handle(handle_), &in, &left, &to, &room);
    out->append(buffer, static_cast<size_t>(to - buffer));
    // A result other than -1 means iconv used up all the input.
    if (r != static_cast<size_t>(-1)) break;
    // The buffer filled up; its bytes are already appended, so loop again with an empty one.
    if (errno == E2BIG) continue;
    // An invalid or cut sequence: one replacement for its first byte.
    out->append(kReplacement);
    ++in;
    --left;
    // Clears any partial state the skipped byte left before resuming at the next byte.
    iconv(Handle(handle_), nullptr, nullptr, nullptr, nullptr);
  }
  char* to = buffer;
  size_t room = sizeof buffer;
  // With no input, iconv writes any closing shift sequence the encoding needs.
  iconv(Handle(handle_), nullptr, nullptr, &to, &room);
  out->append(buffer, static_cast<size_t>(to - buffer));
}
