// Windows-1252 to UTF-8 and UTF-8 validation. See cp1252.h.
#include "common/cp1252.h"

#include <cstdint>

namespace {

// Code points of the bytes 0x80-0x9F; the rest of the upper half is Latin-1.
constexpr uint16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void AppendCodePoint(uint32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The length of the valid UTF-8 sequence at text[0, size), 0 if none.
size_t SequenceAt(const unsigned char* text, size_t size) {
  unsigned char lead = text[0];
  if (lead < 0x80) return 1;
  size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (lead > 0xF4 || length == 0 || length > size) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((text[i] & 0xC0) != 0x80) return 0;
  }
  if (lead == 0xE0 && text[1] < 0xA0) return 0;
  if (lead == 0xED && text[1] > 0x9F) return 0;
  if (lead == 0xF0 && text[1] < 0x90) return 0;
  if (lead == 0xF4 && text[1] > 0x8F) return 0;
  return length;
}

}  // namespace

void AppendCp1252AsUtf8(const char* text, size_t size, std::string* out) {
  size_t i = 0;
  while (i < size) {
    size_t run = i;  // ASCII is the same in UTF-8: appended a run at a time
    while (run < size && static_cast<unsigned char>(text[run]) < 0x80) ++run;
    out->append(text + i, run - i);
    if (run == size) return;
    auto b = static_cast<unsigned char>(text[run]);
    AppendCodePoint(b < 0xA0 ? kHigh[b - 0x80] : b, out);
    i = run + 1;
  }
}

void AppendValidUtf8(const char* text, size_t size, std::string* out) {
  const auto* in = reinterpret_cast<const unsigned char*>(text);
  for (size_t i = 0; i < size;) {
    size_t n = SequenceAt(in + i, size - i);
    if (n == 0) {
      out->append("\xEF\xBF\xBD");
      ++i;
    } else {
      out->append(text + i, n);
      i += n;
    }
  }
}
