// Texts of the Western Windows code page (Windows-1252), in which the family's
// logs and catalogues are written, converted to UTF-8 with a table of our own
// (the same on every platform, no system converter needed). Pure functions;
// any thread.
#pragma once

#include <cstddef>
#include <string>

// Appends the UTF-8 form of text[0, size) to out. The five bytes the code
// page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control
// characters of the same number, as Windows converts them, so nothing is lost.
void AppendCp1252AsUtf8(const char* text, size_t size, std::string* out);

// Appends text[0, size) to out with every byte sequence that is not valid
// UTF-8 replaced by U+FFFD.
void AppendValidUtf8(const char* text, size_t size, std::string* out);
