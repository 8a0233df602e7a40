// Text forms, parsing and comparison of the nineteen field types. Values are
// little-endian in records; dates, times, durations and amounts use the
// family's conversions of common/time_text.h. Pure functions; any thread.
#include "recdb/field_types.h"

#include <cmath>
#include <cstring>

#include "common/text_util.h"
#include "common/time_text.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// ASCII letters and digits only; bytes above 127 never count, so a masked field drops them.
bool IsAlnum(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// Folds only A-Z; every other byte, non-ASCII letters included, compares as it is.
unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// Reads n bytes (n <= 8) of a little-endian value; bytes past the span are 0.
uint64_t ReadLe(ByteSpan value, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) {
    uint64_t b = i < value.size ? value.data[i] : 0;
    // Bytes {0xFB, 0xFF} with n = 2 give 0xFFFB, which AsI16 then reads as -5.
    v |= b << (8 * i);
  }
  return v;
}

// Casting through the unsigned type of the same width keeps the bit pattern, so the value reads as
// two's complement.
int16_t AsI16(ByteSpan v) { return static_cast<int16_t>(static_cast<uint16_t>(ReadLe(v, 2))); }
int32_t AsI32(ByteSpan v) { return static_cast<int32_t>(static_cast<uint32_t>(ReadLe(v, 4))); }
int8_t AsI8(ByteSpan v) { return static_cast<int8_t>(static_cast<uint8_t>(ReadLe(v, 1))); }
// A span shorter than eight bytes is padded with zero bytes at the high end before the bits are
// reinterpreted.
double AsDouble(ByteSpan v) {
  uint64_t bits = ReadLe(v, 8);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Writes the low n bytes of v, no more than width of them.
void WriteLe(uint8_t* out, size_t width, uint64_t v, size_t n) {
  // Bytes of v beyond n are dropped, so 300 with n = 1 stores 44; bytes past width are never
  // written.
  for (size_t i = 0; i < n && i < width; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

void FormatInteger(long long v, bool blankForZero, char* out, size_t capacity) {
  // The OrBlank types show zero as an empty text instead of "0".
  if (blankForZero && v == 0) {
    CopyText(out, capacity, "");
  } else {
    FormatText(out, capacity, "%lld", v);
  }
}

// Each computed flag is the stored one with bit 0 cleared (7 to 6, 3 to 2, 1 to 0); in the tests
// the computed form drops the fraction of a second.
int DurationFlags(FieldType type, bool computed) {
  switch (type) {
    case FieldType::DurationHms: return computed ? 6 : 7;
    case FieldType::DurationMs: return computed ? 2 : 3;
    default: return computed ? 0 : 1;
  }
}

// The NUL test comes after the comparison, so it is reached only when both strings end at the same
// place.
bool EqualIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (Lower(static_cast<unsigned char>(*a)) != Lower(static_cast<unsigned char>(*b))) return false;
    if (*a == '\0') return true;
  }
}

// Each 'c' in the mask takes the next stored byte and keeps it only if it is alphanumeric; other
// mask characters are copied. With mask "cc/cc", "1 05" gives "1/05" because the blank is dropped.
void FormatMasked(const char* mask, ByteSpan value, size_t width, char* out, size_t capacity) {
  char text[kFieldTextSize];
  size_t n = 0;
  size_t read = 0;
  // n + 1 < sizeof text leaves room for the terminator.
  for (const char* m = mask; *m != '\0' && n + 1 < sizeof text; ++m) {
    if (*m == 'c') {
      // read advances for every 'c', even past the stored bytes, so mask positions and bytes stay
      // in step.
      char c = read < width && read < value.size ? static_cast<char>(value.data[read]) : '\0';
      ++read;
      if (IsAlnum(c)) text[n++] = c;
    } else {
      text[n++] = *m;
    }
  }
  text[n] = '\0';
  // The digit rule makes a text of separators only, such as "/" from an all-blank value, empty.
  TrimFieldText(text, true);
  CopyText(out, capacity, text);
}

// Walks mask and text together: each 'c' stores a matching alphanumeric, and a text separator
// reached early pads the rest of that group with blanks, so "1/05" against "cc/cc" stores '1', '
// ', '0', '5'. Always returns 1.
int ParseMasked(const char* mask, uint8_t* value, size_t width, const char* text) {
  uint8_t stored[kFieldTextSize];
  size_t w = 0;
  const char* m = mask;
  const char* t = text;
  auto store = [&](char c) {
    // Writes past the buffer are dropped but still counted, so w can exceed its size; the copy
    // below clamps it.
    if (w < sizeof stored) stored[w] = static_cast<uint8_t>(c);
    ++w;
  };
  while (*m != '\0' && *t != '\0') {
    if (*m == 'c' && IsAlnum(*t)) {
      store(*t);
      ++m;
      ++t;
      continue;
    }
    if (*m == 'c') {
      while (*m == 'c') {
        store(' ');
        ++m;
      }
    }
    // The mask position now rests on a separator (or the end): step over it
    // together with the text's separator, skipping a digit run that had no
    // room in the mask.
    if (IsAlnum(*t)) {
      while (IsAlnum(*t)) ++t;
    }
    // Mask and text each step over one separator together.
    if (*m != '\0') ++m;
    if (*t != '\0') ++t;
  }
  // Mask positions the text never reached store blanks, so an empty text fills the whole value
  // with blanks.
  for (; *m != '\0'; ++m) {
    if (*m == 'c') store(' ');
  }
  // Copies no more than the field's width or the buffer's size; value bytes past w keep their old
  // contents.
  size_t n = w < width ? w : width;
  if (n > sizeof stored) n = sizeof stored;
  std::memcpy(value, stored, n);
  return 1;
}

// Bytes past either span read as 0, so a shorter span sorts first when it matches the start of the
// other.
int CompareBytesIgnoringCase(ByteSpan a, ByteSpan b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = Lower(i < a.size ? a.data[i] : 0);
    unsigned char y = Lower(i < b.size ? b.data[i] : 0);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

template <typename T>
int Order(T a, T b) {
  // Uses only <, so any ordered type works; the result is -1, 0 or 1.
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

// The number is built in unsigned arithmetic, so overflow wraps instead of being undefined:
// "65537" gives 65537, whose low 16 bits, as a Short stores them, are 1.
int64_t ParseDecimalInteger(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  uint64_t v = 0;
  while (IsDigit(*p)) v = v * 10 + static_cast<uint64_t>(*p++ - '0');  // wraps: low bits kept
  // Negation in unsigned form keeps the two's complement bits, so "-5" becomes 0xFFFFFFFFFFFFFFFB.
  if (negative) v = 0 - v;
  return static_cast<int64_t>(v);
}

int CountChoices(const char* const* names) {
  int n = 0;
  while (names != nullptr && names[n] != nullptr) ++n;
  return n;
}

void TrimFieldText(char* text, bool digitRule) {
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') --n;
  text[n] = '\0';
  // "1/   " keeps "1/", while " / " has no digit left and becomes empty.
  if (digitRule) {
    for (size_t i = 0; i < n; ++i) {
      if (IsDigit(text[i])) return;
    }
    text[0] = '\0';
  }
}

void FormatFixedFieldText(const FieldDescriptor& field, ByteSpan value, size_t width, bool computed,
                          char* out, size_t capacity) {
  char scratch[kFieldTextSize];
  switch (field.type) {
    case FieldType::Chars: {
      size_t n = width;
      // A computed field has size -1 and so is limited only by width; the scratch buffer then caps
      // the length again.
      if (field.size >= 0 && static_cast<size_t>(field.size) < n) n = static_cast<size_t>(field.size);
      if (n >= sizeof scratch) n = sizeof scratch - 1;
      for (size_t i = 0; i < n; ++i) scratch[i] = i < value.size ? static_cast<char>(value.data[i]) : '\0';
      scratch[n] = '\0';  // a NUL inside the field ends the text
      TrimFieldText(scratch, false);
      CopyText(out, capacity, scratch);
      return;
    }
    case FieldType::Masked:
      FormatMasked(field.extra.mask != nullptr ? field.extra.mask : "", value, width, out, capacity);
      return;
    case FieldType::Short:
    case FieldType::ShortOrBlank:
      // Both variants read the same way; only the OrBlank one shows zero as blank.
      FormatInteger(AsI16(value), field.type == FieldType::ShortOrBlank, out, capacity);
      return;
    case FieldType::Long:
    case FieldType::LongOrBlank:
    case FieldType::LongAlt:
      FormatInteger(AsI32(value), field.type == FieldType::LongOrBlank, out, capacity);
      return;
    case FieldType::Byte:
    case FieldType::ByteOrBlank:
      FormatInteger(AsI8(value), field.type == FieldType::ByteOrBlank, out, capacity);
      return;
    case FieldType::Date:
      // Dates and times are read as unsigned two-byte values, unlike Short.
      FormatDate(static_cast<int>(ReadLe(value, 2)), out, capacity);
      return;
    case FieldType::TimeOfDay:
      FormatTimeOfDay(static_cast<int>(ReadLe(value, 2)), out, capacity);
      return;
    case FieldType::DurationHms:
    case FieldType::DurationMs:
    case FieldType::DurationSec:
      FormatDuration(static_cast<uint32_t>(ReadLe(value, 4)), out, capacity,
                     DurationFlags(field.type, computed));
      return;
    case FieldType::Choice: {
      int k = static_cast<int>(ReadLe(value, 1));
      // Index 0 means no choice; k counts from 1, so name k - 1 is shown, and an index past the
      // table shows an empty text.
      if (k == 0 || k > CountChoices(field.extra.choices)) {
        CopyText(out, capacity, "");
      } else {
        CopyText(out, capacity, field.extra.choices[k - 1]);
      }
      return;
    }
    case FieldType::Custom: {
      if (field.extra.callback == nullptr) {
        CopyText(out, capacity, "");
        return;
      }
      // The callback gets a zero-padded copy of at most 16 bytes, never the caller's span, so it
      // cannot read past value.
      uint8_t bytes[16] = {};
      size_t n = width < sizeof bytes ? width : sizeof bytes;
      for (size_t i = 0; i < n && i < value.size; ++i) bytes[i] = value.data[i];
      field.extra.callback(out, capacity, bytes, n, kFieldTextMode);
      return;
    }
    case FieldType::Hundredths:
      FormatHundredths(AsI16(value), out, capacity);
      return;
    case FieldType::Amount:
      FormatThousands(AsDouble(value), out, capacity);
      return;
    // End and unknown codes leave out untouched.
    default:
      return;
  }
}

int ParseFixedFieldText(const FieldDescriptor& field, uint8_t* value, size_t width,
                        const char* text) {
  // A null text is parsed as an empty one.
  if (text == nullptr) text = "";
  switch (field.type) {
    case FieldType::Chars: {
      size_t n = width;
      if (field.size >= 0 && static_cast<size_t>(field.size) < n) n = static_cast<size_t>(field.size);
      // Pads with blanks to the field length, then copies the text cut to that length: "AB" into
      // four bytes stores "AB  ".
      std::memset(value, ' ', n);
      size_t len = std::strlen(text);
      std::memcpy(value, text, len < n ? len : n);
      return 1;
    }
    case FieldType::Masked:
      return ParseMasked(field.extra.mask != nullptr ? field.extra.mask : "", value, width, text);
    case FieldType::Short:
    case FieldType::ShortOrBlank:
      // The integer types never fail: a text without digits stores 0, and a number too large keeps
      // only its low bytes.
      WriteLe(value, width, static_cast<uint64_t>(ParseDecimalInteger(text)), 2);
      return 1;
    case FieldType::Long:
    case FieldType::LongOrBlank:
    case FieldType::LongAlt:
      WriteLe(value, width, static_cast<uint64_t>(ParseDecimalInteger(text)), 4);
      return 1;
    case FieldType::Byte:
    case FieldType::ByteOrBlank:
      WriteLe(value, width, static_cast<uint64_t>(ParseDecimalInteger(text)), 1);
      return 1;
    case FieldType::Date: {
      int day = ParseDate(text);
      // A negative result means the text is invalid; returning before WriteLe leaves value
      // untouched.
      if (day < 0) return 0;
      WriteLe(value, width, static_cast<uint64_t>(day), 2);
      return 1;
    }
    case FieldType::TimeOfDay: {
      int minutes = ParseTimeOfDay(text);
      if (minutes < 0) return 0;
      WriteLe(value, width, static_cast<uint64_t>(minutes), 2);
      return 1;
    }
    case FieldType::DurationHms:
    case FieldType::DurationMs:
    case FieldType::DurationSec: {
      uint32_t ms = ParseDuration(text);
      if (ms == kMsError) return 0;
      WriteLe(value, width, ms, 4);
      return 1;
    }
    case FieldType::Choice: {
      // An empty text clears the choice by storing 0.
      if (text[0] == '\0') {
        WriteLe(value, width, 0, 1);
        return 1;
      }
      int count = CountChoices(field.extra.choices);
      // Stored indexes fit in one byte, so only the first 255 names can be chosen; matching
      // ignores ASCII case.
      for (int i = 0; i < count && i < 255; ++i) {
        if (EqualIgnoringCase(field.extra.choices[i], text)) {
          WriteLe(value, width, static_cast<uint64_t>(i + 1), 1);
          return 1;
        }
      }
      return 0;
    }
    case FieldType::Custom: {
      if (field.extra.callback == nullptr) return 0;
      // The callback works on copies of the value and the text; the value is written back only on
      // success, so a failure leaves the field untouched.
      uint8_t bytes[16] = {};
      size_t n = width < sizeof bytes ? width : sizeof bytes;
      std::memcpy(bytes, value, n);
      char copy[kFieldTextSize];
      CopyText(copy, sizeof copy, text);
      if (field.extra.callback(copy, sizeof copy, bytes, n, kFieldValueMode) == 0) return 0;
      std::memcpy(value, bytes, n);
      return 1;
    }
    case FieldType::Hundredths: {
      int64_t h = ParseHundredths(text);
      // Only -30000 to 30000 hundredths are accepted, which lies inside the int16 range.
      if (h < -30000 || h > 30000) return 0;
      WriteLe(value, width, static_cast<uint64_t>(h), 2);
      return 1;
    }
    case FieldType::Amount: {
      // Amounts never fail; the double's bits are stored as eight little-endian bytes.
      double d = ParseThousands(text);
      uint64_t bits;
      std::memcpy(&bits, &d, sizeof bits);
      WriteLe(value, width, bits, 8);
      return 1;
    }
    default:
      // Text and unknown codes store nothing but report success.
      return 1;
  }
}

uint64_t TextSortPrefix(ByteSpan text) {
  uint64_t prefix = 0;
  for (size_t i = 0; i < 8; ++i) {
    // "Ab" gives 0x6162000000000000; packing big-endian makes integer order follow the order of
    // the folded bytes.
    prefix = prefix << 8 | (i < text.size ? Lower(text.data[i]) : 0u);
  }
  return prefix;
}

int CompareFieldValues(FieldType type, ByteSpan a, ByteSpan b, size_t width) {
  switch (type) {
    case FieldType::Text: {
      // Compares over the common length first; if that part is equal, the shorter text is smaller.
      size_t n = a.size < b.size ? a.size : b.size;
      int c = CompareBytesIgnoringCase(a, b, n);
      if (c != 0) return c;
      return Order(a.size, b.size);
    }
    case FieldType::Chars:
    case FieldType::Masked:
    case FieldType::Custom:
      // Fixed text types compare exactly width bytes, ignoring case.
      return CompareBytesIgnoringCase(a, b, width);
    case FieldType::Short:
    case FieldType::ShortOrBlank:
    case FieldType::Hundredths:
      return Order(AsI16(a), AsI16(b));
    case FieldType::Long:
    case FieldType::LongOrBlank:
    case FieldType::DurationHms:
    case FieldType::DurationMs:
    case FieldType::DurationSec:
    case FieldType::LongAlt:
      // Signed 32-bit order: the same answer as the signed difference for every
      // pair whose difference fits, and a consistent order for the rest.
      return Order(AsI32(a), AsI32(b));
    case FieldType::Byte:
    case FieldType::ByteOrBlank:
      return Order(AsI8(a), AsI8(b));
    // Dates, times and choices compare unsigned, so 65535 sorts after 1.
    case FieldType::Date:
    case FieldType::TimeOfDay:
      return Order(ReadLe(a, 2), ReadLe(b, 2));
    case FieldType::Choice:
      return Order(ReadLe(a, 1), ReadLe(b, 1));
    case FieldType::Amount: {
      double x = AsDouble(a);
      double y = AsDouble(b);
      // NaN compares false with everything, so it is handled first to keep the order total; two
      // NaNs compare equal.
      bool nx = std::isnan(x);
      bool ny = std::isnan(y);
      if (nx || ny) return Order(nx, ny);  // not-a-number after every number
      return Order(x, y);
    }
    // Text aside, End and unknown types compare equal.
    default:
      return 0;
  }
}
