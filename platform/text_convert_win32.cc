// Windows side of text_convert.h: the code page functions, through UTF-16.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/text_convert.h"

TextConverter::~TextConverter() = default;

// Accepts "windows-NNNN", "cpNNNN" (prefix in any case) or bare digits; the rest must be a whole
// decimal number from 1 to 65535, e.g. "CP1252" gives 1252.
int TextConverter::Open(const char* encoding) {
  const char* digits = encoding;
  if (_strnicmp(digits, "windows-", 8) == 0) {
    digits += 8;
  } else if (_strnicmp(digits, "cp", 2) == 0) {
    digits += 2;
  }
  char* end = nullptr;
  unsigned long page = std::strtoul(digits, &end, 10);
  if (end == digits || *end != '\0' || page == 0 || page > 65535) return -1;
  CPINFO info;
  // GetCPInfo fails for a code page the system cannot use; codePage_ then keeps its old value.
  if (!GetCPInfo(static_cast<UINT>(page), &info)) return -1;
  codePage_ = static_cast<unsigned>(page);
  return 0;
}

void TextConverter::Convert(const char* text, size_t size, std::string* out) {
  if (codePage_ == 0 || size == 0) return;
  int n = static_cast<int>(size);
  // Each direction takes two calls: the first, with no buffer, returns the length needed and the
  // second fills it.
  int wide = MultiByteToWideChar(codePage_, 0, text, n, nullptr, 0);
  // Zero means the conversion failed; out is then left unchanged.
  if (wide <= 0) return;
  std::vector<wchar_t> utf16(static_cast<size_t>(wide));
  MultiByteToWideChar(codePage_, 0, text, n, utf16.data(), wide);
  int bytes = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return;
  // Appends after what out already holds, writing straight into the enlarged string.
  size_t at = out->size();
  out->resize(at + static_cast<size_t>(bytes));
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, &(*out)[at], bytes, nullptr, nullptr);
}
