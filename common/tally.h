// A sorted tally of texts, compared without regard to the case of A-Z.
//
// The caller owns an array of fixed-size records and its count; each record
// begins with a TallyHead, the rest is the caller's. The array must be large
// enough for the largest count the caller allows.
#pragma once

#include <cstddef>
#include <cstdint>

struct TallyHead {
  char* text;     // owned copy
  int32_t count;
};

// Finds key->text or inserts a copy of the key record (count 1, the caller's
// trailing bytes copied from key). Returns the index. Returns -1 only when the
// copy of the text cannot be allocated.
[[nodiscard]] int TallyAdd(const TallyHead* key, void* array, size_t recordSize, int* count);
void TallyFree(void* array, size_t recordSize, int count);
// The order: bytes as unsigned values with A-Z folded to a-z.
int TallyCompare(const char* a, const char* b);
