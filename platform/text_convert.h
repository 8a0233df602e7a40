// Converting texts of a named single- or multi-byte encoding to UTF-8, for
// exports that must be UTF-8 whatever the logs were written in. On Linux
// through iconv; on Windows through the code page functions, which know the
// names "cpNNNN", "windows-NNNN" and plain code page numbers. One converter
// belongs to one thread at a time.
#pragma once

#include <cstddef>
#include <string>

class TextConverter {
 public:
  TextConverter() = default;
  ~TextConverter();
  TextConverter(const TextConverter&) = delete;
  TextConverter& operator=(const TextConverter&) = delete;

  // Prepares conversion from encoding to UTF-8. Returns 0, or -1 when the
  // system does not know the encoding.
  int Open(const char* encoding);
  // Appends the UTF-8 form of text[0, size) to out. A byte sequence that is
  // not valid in the encoding becomes U+FFFD.
  void Convert(const char* text, size_t size, std::string* out);

 private:
  void* handle_ = nullptr;  // iconv_t on Linux
  unsigned codePage_ = 0;   // Windows code page
};
