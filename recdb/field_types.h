// Field descriptors and the nineteen field types: how a value is stored in a
// record, its text form, how a text is turned back into the stored value, and
// how two stored values compare when views are sorted or searched.
//
// Pure functions over caller-owned bytes; any thread. Every reader takes the
// bytes it may look at as a span and never reads outside it.
#pragma once

#include <cstddef>
#include <cstdint>

class RecordDatabase;

enum class FieldType : int32_t {
  End = 0,  // marks the end of a field table
  Text = 1,
  Chars = 2,
  Masked = 3,
  Short = 4,
  ShortOrBlank = 5,
  Long = 6,
  LongOrBlank = 7,
  Byte = 8,
  ByteOrBlank = 9,
  Date = 10,
  TimeOfDay = 11,
  DurationHms = 12,
  DurationMs = 13,
  DurationSec = 14,
  Choice = 15,
  Custom = 16,
  Hundredths = 17,
  Amount = 18,
  LongAlt = 19,
};

// Conversion callback of a Custom field. Mode 0 writes the text of the value
// (width bytes at value) into text[capacity]; mode 1 converts text into the
// value and returns 1 on success, 0 on failure (the value is then untouched).
using FieldCallback = int (*)(char* text, size_t capacity, uint8_t* value, size_t width,
                              int mode);

constexpr int kFieldTextMode = 0;
constexpr int kFieldValueMode = 1;

// The type-dependent extra of a descriptor: the mask of a Masked field, the
// nullptr-terminated name table of a Choice field, the callback of a Custom one.
union FieldExtra {
  const void* none;
  const char* mask;
  const char* const* choices;
  FieldCallback callback;
};

struct FieldDescriptor {
  int32_t id;
  FieldType type;
  int32_t offset;       // fixed fields: byte offset in the record; Text: variable index
  int32_t size;         // longest text; -1 marks a computed field
  int32_t columnMode;   // grid column of the database window (0: none)
  int32_t columnX;
  int32_t columnWidth;
  FieldExtra extra;
};

constexpr int32_t kComputedField = -1;

// Longest text form of any non-text type, terminator included.
constexpr size_t kFieldTextSize = 400;

// A read-only run of bytes.
struct ByteSpan {
  const uint8_t* data;
  size_t size;
};

// Text form of a fixed field whose stored bytes are value (bytes past
// value.size read as zero); width is the field's width in the record and
// computed selects the computed flags of the duration types. Writes the text
// into out[capacity]; types Text and codes outside 1-19 leave out untouched.
void FormatFixedFieldText(const FieldDescriptor& field, ByteSpan value, size_t width, bool computed,
                          char* out, size_t capacity);

// Parses text into the stored bytes of a fixed field: value holds the field's
// width bytes (writable). Returns 1 on success and 0 on failure; nothing is
// written on failure. Text and codes outside 2-19 store nothing and return 1.
int ParseFixedFieldText(const FieldDescriptor& field, uint8_t* value, size_t width,
                        const char* text);

// Removes trailing blanks; with digitRule, a text with no decimal digit left
// becomes empty.
void TrimFieldText(char* text, bool digitRule);

// Compares two stored values of a field type: Text compares the two texts
// ignoring ASCII case (the shorter is smaller when one extends the other);
// fixed types compare width bytes of each (bytes past a span read as zero).
// Returns <0, 0 or >0.
int CompareFieldValues(FieldType type, ByteSpan a, ByteSpan b, size_t width);

// The first eight bytes of a Text value with ASCII letters folded to lower
// case, packed big-endian and padded with zero bytes. When the prefixes of
// two texts differ, they order the texts as CompareFieldValues does; when
// they are equal, only the whole texts can tell.
uint64_t TextSortPrefix(ByteSpan text);

// The decimal integer reading of the integer types: optional leading white
// space, optional sign, digits up to the first other character (none gives 0).
// The result keeps the low 64 bits; callers keep as many as they store.
int64_t ParseDecimalInteger(const char* text);

// Number of names in a nullptr-terminated Choice table.
int CountChoices(const char* const* names);
