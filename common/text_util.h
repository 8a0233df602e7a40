// Bounded text helpers used everywhere a fixed-size buffer is filled: a longer
// input is cut, never written past the end, and the result is always
// NUL-terminated (when the capacity is not 0).
#pragma once

#include <cstddef>
#include <cstdint>

// Copies src into dst[capacity]; returns true when src had to be cut.
bool CopyText(char* dst, size_t capacity, const char* src);
// Appends src to the text in dst[capacity]; returns true when it had to be cut.
bool AppendText(char* dst, size_t capacity, const char* src);
// snprintf into dst[capacity]; returns true when the result had to be cut.
bool FormatText(char* dst, size_t capacity, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Writes value in decimal at out, padded with zeros to width digits (width
// at most 20), as printf's "%0*llu" does, without a terminator; returns the
// end. out must have room for 20 characters or width, whichever is more.
char* PutDigits(char* out, uint64_t value, int width);

// A 64-bit hash of n bytes for in-memory tables (not stable across versions).
uint64_t HashBytes(const void* data, size_t n);

template <size_t N>
bool CopyText(char (&dst)[N], const char* src) {
  return CopyText(dst, N, src);
}
