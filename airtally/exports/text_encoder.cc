// Log texts as the exports write them. See text_encoder.h.
#include "airtally/exports/text_encoder.h"

#include "common/cp1252.h"

namespace {

// Only ASCII letters are folded to lower case. The final test makes a mere prefix fail: "utf-8x"
// against "utf-8" stops with 'x' left over and gives false.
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

// convert_ is reset first, so a failed Open leaves texts passing unchanged. The two known names
// use built-in conversion. Any other name goes to the system converter, and a nonzero result from
// it makes Open return false.
bool TextEncoder::Open(bool utf8, const char* logEncoding) {
  convert_ = Convert::kNone;
  if (!utf8) return true;
  if (IsCp1252Name(logEncoding)) {
    convert_ = Convert::kCp1252;
  } else if (IsUtf8Name(logEncoding)) {
    convert_ = Convert::kUtf8;
  } else if (converter_.Open(logEncoding) == 0) {
    convert_ = Convert::kSystem;
  } else {
    return false;
  }
  return true;
}

// In the Windows-1252 and UTF-8 modes, a text with every byte below 0x80 comes back as the input
// itself. Otherwise the result lives in converted_, which the next call clears before refilling.
std::string_view TextEncoder::Encode(std::string_view text) {
  if (convert_ == Convert::kNone) return text;
  if (convert_ != Convert::kSystem) {
    // ASCII is the same in both forms: most texts need no copy.
    bool ascii = true;
    for (char c : text) {
      if (static_cast<unsigned char>(c) >= 0x80) {
        ascii = false;
        break;
      }
    }
    if (ascii) return text;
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
  return converted_;
}
