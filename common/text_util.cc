// Bounded copies and formatting into fixed-size buffers. Pure functions; any
// thread.
#include "common/text_util.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

bool CopyText(char* dst, size_t capacity, const char* src) {
  if (src == nullptr) src = "";
  size_t n = std::strlen(src);
  // With no room nothing is written, dst included; the result still reports whether src had text.
  if (capacity == 0) return n > 0;
  bool cut = n >= capacity;
  // The terminator needs a byte, so "abcd" into capacity 4 keeps "abc" and reports a cut.
  if (cut) n = capacity - 1;
  // memmove, so src may overlap dst.
  std::memmove(dst, src, n);
  dst[n] = '\0';
  return cut;
}

bool AppendText(char* dst, size_t capacity, const char* src) {
  if (capacity == 0) return src != nullptr && src[0] != '\0';
  const void* end = std::memchr(dst, '\0', capacity);
  if (end == nullptr) {  // not terminated: terminate at the end
    dst[capacity - 1] = '\0';
    return true;
  }
  size_t used = static_cast<size_t>(static_cast<const char*>(end) - dst);
  // The free capacity includes the old terminator: "ab" in 8 bytes leaves 6 for src.
  return CopyText(dst + used, capacity - used, src);
}

char* PutDigits(char* out, uint64_t value, int width) {
  // 5 with width 2 gives "05"; with width 0 or 1 it gives "5".
  if (value < 100 && width <= 2) {  // the parts of times and dates
    if (value >= 10 || width == 2) *out++ = static_cast<char>('0' + value / 10u);
    *out++ = static_cast<char>('0' + value % 10u);
    return out;
  }
  // 20 places hold every uint64_t value; digits are gathered lowest first and written out
  // reversed.
  char digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10u);
    value /= 10u;
  } while (value != 0 && n < 20);
  while (n < width && n < 20) digits[n++] = '0';
  while (n > 0) *out++ = digits[--n];
  return out;
}

uint64_t HashBytes(const void* data, size_t n) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  for (; n >= 8; n -= 8, p += 8) {  // eight bytes at a time, multiply and fold
    uint64_t word;
    std::memcpy(&word, p, 8);
    h = (h ^ word) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  for (; n > 0; --n, ++p) h = (h ^ *p) * 0x100000001B3ull;
  h ^= h >> 29;
  h *= 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 32);
}

bool FormatText(char* dst, size_t capacity, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(dst, capacity, format, args);
  va_end(args);
  // vsnprintf returns the length it wanted, so n at or above capacity means a cut; a failure
  // empties dst and counts as one.
  if (n < 0) {
    if (capacity > 0) dst[0] = '\0';
    return true;
  }
  return static_cast<size_t>(n) >= capacity;
}
