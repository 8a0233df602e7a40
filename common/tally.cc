// The sorted tally: binary search and insertion in a caller-owned array of
// fixed-size records. Not thread-safe; one caller owns an array.
#include "common/tally.h"

#include <cstdlib>
#include <cstring>

namespace {

// Only ASCII A to Z are folded; bytes above 127 compare as they are.
unsigned char Fold(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

unsigned char* Record(void* array, size_t recordSize, int index) {
  return static_cast<unsigned char*>(array) + static_cast<size_t>(index) * recordSize;
}

// Copying the head out with memcpy reads it wherever the record lies, with no alignment needed.
const char* HeadText(const unsigned char* record) {
  TallyHead head;
  std::memcpy(&head, record, sizeof head);
  return head.text;
}

}  // namespace

// Case-folded byte order, with null read as empty: "abc" against "ABD" gives -1 at 'c' < 'd', and
// "ab" against "abc" gives -1 since the terminator sorts first.
int TallyCompare(const char* a, const char* b) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(a != nullptr ? a : "");
  const unsigned char* q = reinterpret_cast<const unsigned char*>(b != nullptr ? b : "");
  for (;; ++p, ++q) {
    unsigned char x = Fold(*p), y = Fold(*q);
    if (x != y) return x < y ? -1 : 1;
    if (x == '\0') return 0;
  }
}

int TallyAdd(const TallyHead* key, void* array, size_t recordSize, int* count) {
  if (key == nullptr || array == nullptr || count == nullptr || recordSize < sizeof(TallyHead)) {
    return -1;
  }
  const char* text = key->text != nullptr ? key->text : "";
  // When the text is absent, lo ends as the insertion point. Records "b" and "d" with key "c":
  // middle 0 gives lo 1, middle 1 gives hi 0, so "c" goes in at 1 and "d" moves to 2.
  int lo = 0, hi = *count - 1;
  while (lo <= hi) {
    int middle = lo + (hi - lo) / 2;
    unsigned char* record = Record(array, recordSize, middle);
    int order = TallyCompare(text, HeadText(record));
    if (order == 0) {
      TallyHead head;
      std::memcpy(&head, record, sizeof head);
      ++head.count;
      std::memcpy(record, &head, sizeof head);
      return middle;
    }
    if (order < 0) {
      hi = middle - 1;
    } else {
      lo = middle + 1;
    }
  }

  size_t length = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  // A failed copy returns -1 before the array is touched.
  if (copy == nullptr) return -1;
  std::memcpy(copy, text, length + 1);
  unsigned char* at = Record(array, recordSize, lo);
  // Shifts records from lo upward by one; the array must have room for *count + 1 records.
  std::memmove(at + recordSize, at, static_cast<size_t>(*count - lo) * recordSize);
  TallyHead head{copy, 1};
  std::memcpy(at, &head, sizeof head);
  // The bytes after the head come from key, which is read as a whole record of recordSize bytes.
  std::memcpy(at + sizeof head, reinterpret_cast<const unsigned char*>(key) + sizeof head,
              recordSize - sizeof head);
  ++*count;
  return lo;
}

// Frees each record's text and nulls it; the array itself stays the caller's.
void TallyFree(void* array, size_t recordSize, int count) {
  if (array == nullptr || recordSize < sizeof(TallyHead)) return;
  for (int i = 0; i < count; ++i) {
    unsigned char* record = Record(array, recordSize, i);
    TallyHead head;
    std::memcpy(&head, record, sizeof head);
    std::free(head.text);
    head.text = nullptr;
    std::memcpy(record, &head, sizeof head);
  }
}
