// Texts of the logs and the catalogue as an export writes them: their bytes
// as they are, or converted to UTF-8 from the logs' code page (a table of our
// own for Windows-1252, a check for UTF-8, else the system's converter).
// One thread per encoder.
#pragma once

#include <string>
#include <string_view>

#include "platform/text_convert.h"

// True for the names that mean Windows-1252 ("windows-1252", "cp1252",
// "1252") and UTF-8 ("utf-8", "utf8"), letter case ignored.
bool IsCp1252Name(const char* name);
bool IsUtf8Name(const char* name);

class TextEncoder {
 public:
  // utf8 false: texts pass as they are. Otherwise texts are converted from
  // logEncoding; false when the system does not know that name.
  bool Open(bool utf8, const char* logEncoding);
  // The text as written: text itself, or its conversion (valid until the
  // next call).
  std::string_view Encode(std::string_view text);
  // True when every text of bytes below 0x80 passes as it is (no conversion,
  // Windows-1252 or UTF-8 logs): a caller that has seen only such bytes may
  // skip Encode.
  bool KeepsAscii() const { return convert_ != Convert::kSystem; }

 private:
  enum class Convert { kNone, kCp1252, kUtf8, kSystem } convert_ = Convert::kNone;
  TextConverter converter_;
  std::string converted_;
};
