// Views of RecordDatabase: filling a view from view 0, sorting it by a sort
// spec, and the binary search of a sorted view. One thread per object.
#include <algorithm>
#include <cstring>
#include <vector>

#include "recdb/record_database.h"

namespace {

// One key of a sort spec, resolved once so that the comparisons do not look up the field table
// again.
struct SortKey {
  FieldType type;
  bool variable;
  int offset;  // fixed: byte offset; variable: field index
  size_t width;
  // False when the field lies outside this database's variable fields or fixed part; such a key
  // reads as an empty value for every record.
  bool present;
};

}  // namespace

void RecordDatabase::FillView(int view, bool (*keep)(RecordDatabase* db, int position, void* context),
                              void* context) {
  // View 0 is the source of every other view, so it cannot be filled; entries copied from it keep
  // its order.
  if (view <= 0 || view >= viewCount_ || data_ == nullptr) return;
  Touched();
  const uint32_t* all = ViewArray(0);
  uint32_t* entries = ViewArray(view);
  int count = 0;
  for (int i = 0; i < recordCount_[0]; ++i) {
    if (keep(this, i, context)) entries[count++] = all[i];
  }
  recordCount_[view] = count;
  // The current row and the first visible row are reset when the view has become too short for
  // them.
  if (currentRecord_[view] >= count) {
    currentRecord_[view] = 0;
    firstVisibleRow_[view] = 0;
  }
}

void RecordDatabase::SortView(int view, int spec, bool descending) {
  if (view < 0 || view >= viewCount_ || data_ == nullptr) return;
  if (spec < 0 || spec >= sortSpecCount_ || sortSpecs_ == nullptr) return;
  SortKey keys[kMaxSortKeys];
  int keyCount = 0;
  int fields = fieldCount();
  // A spec's positions end at the first negative entry or after kMaxSortKeys; computed fields and
  // positions past this type's fields are left out.
  for (int i = 0; i < kMaxSortKeys && sortSpecs_[spec].positions[i] >= 0; ++i) {
    int p = sortSpecs_[spec].positions[i];
    if (p >= fields || fieldTable_[p].size == kComputedField) continue;
    const FieldDescriptor& d = fieldTable_[p];
    SortKey& k = keys[keyCount++];
    k.type = d.type;
    k.variable = d.type == FieldType::Text;
    k.offset = d.offset;
    k.width = static_cast<size_t>(FieldWidth(p));
    k.present = k.variable ? d.offset < variableCount_ : d.offset >= 0 && d.offset < fixedPartSize_;
  }
  auto value = [this](const SortKey& k, uint32_t record) -> ByteSpan {
    if (!k.present) return {nullptr, 0};
    if (k.variable) return VariableFieldBytes(record, k.offset);
    uint32_t span = RecordSpanSize(record);
    // A fixed field is cut at the end of the record's span: with a span of 70, an offset of 64 and
    // a width of 10, six bytes are compared.
    size_t avail = span > static_cast<uint32_t>(k.offset) ? span - k.offset : 0;
    return {data_.get() + record + k.offset, avail < k.width ? avail : k.width};
  };
  auto less = [&](uint32_t a, uint32_t b) {
    // Swapping the operands reverses the order of every key, ties included, so descending is the
    // ascending order read backwards.
    if (descending) std::swap(a, b);
    for (int i = 0; i < keyCount; ++i) {
      int c = CompareFieldValues(keys[i].type, value(keys[i], a), value(keys[i], b), keys[i].width);
      if (c != 0) return c < 0;
    }
    // Records equal on every key are not less than one another, which std::sort requires.
    return false;
  };
  uint32_t* entries = ViewArray(view);
  int count = recordCount_[view];
  SearchIndex& index = searchIndex_[view];
  // The index is cleared first, so a sort with no Text primary key leaves no prefixes for
  // FindRecord to use.
  index.field = -1;
  index.prefixes.clear();
  if (keyCount == 0 || !keys[0].variable || !keys[0].present) {
    std::sort(entries, entries + count, less);
    return;
  }
  // A Text primary key: each record's key prefix is taken once, and most
  // comparisons end on the prefixes without reading the records. The order
  // is the one the comparison above gives, pair for pair.
  struct Item {
    uint64_t prefix;
    uint32_t record;
  };
  std::vector<Item> items(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    items[i] = {TextSortPrefix(VariableFieldBytes(entries[i], keys[0].offset)), entries[i]};
  }
  std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    if (a.prefix != b.prefix) return descending ? b.prefix < a.prefix : a.prefix < b.prefix;
    // Equal prefixes do not decide, so the full comparison of all keys settles the pair.
    return less(a.record, b.record);
  });
  index.prefixes.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    entries[i] = items[i].record;
    index.prefixes[i] = items[i].prefix;
  }
  // Field, direction and edit count are what FindRecord checks before it trusts the prefixes.
  index.field = sortSpecs_[spec].positions[0];
  index.descending = descending;
  index.editCount = editCount_;
}

int RecordDatabase::FindRecord(int view, int id, const void* key) {
  int field = FindField(id);
  // A negative result of FindField is passed back as it is.
  if (field < 0) return field;
  const FieldDescriptor& d = fieldTable_[field];
  // Custom and Amount fields cannot be searched, and a null key finds nothing.
  if (d.type == FieldType::Custom || d.type == FieldType::Amount || key == nullptr) return -1;
  if (view < 0 || view >= viewCount_ || data_ == nullptr) return -1;
  size_t width = static_cast<size_t>(FieldWidth(field));
  uint8_t padded[kFieldTextSize];
  ByteSpan keySpan{static_cast<const uint8_t*>(key), width};
  if (d.type == FieldType::Text) {
    // A Text key is compared over its length up to the terminating zero, not over the field width.
    keySpan.size = std::strlen(static_cast<const char*>(key));
  } else if (d.type == FieldType::Chars || d.type == FieldType::Masked) {
    // A text key is read up to its end and compared as the blank-padded
    // value the field would store.
    if (width > sizeof padded) width = sizeof padded;
    // strnlen stops at width, so the key need not end within the field: width 8 and key "ab" give
    // "ab" followed by six blanks.
    size_t n = strnlen(static_cast<const char*>(key), width);
    std::memset(padded, ' ', width);
    std::memcpy(padded, key, n);
    keySpan = {padded, width};
  }
  bool present = d.type == FieldType::Text ? d.offset < variableCount_
                                           : d.offset >= 0 && d.offset < fixedPartSize_;
  const uint32_t* entries = ViewArray(view);
  int lo = 0;
  // With an empty view hi is -1, the loop does not run and the result is -1.
  int hi = recordCount_[view] - 1;
  // A view sorted ascending by this Text field keeps the prefixes of its
  // keys: the same bisection, reading a record only on equal prefixes.
  const SearchIndex& index = searchIndex_[view];
  // The prefixes are used only for an ascending sort on this same field with no edit since it, and
  // with one prefix per row of the view.
  bool usePrefixes = present && d.type == FieldType::Text && index.field == field &&
                     !index.descending && index.editCount == editCount_ &&
                     index.prefixes.size() == static_cast<size_t>(hi + 1);
  uint64_t keyPrefix = usePrefixes ? TextSortPrefix(keySpan) : 0;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    uint32_t record = entries[mid];
    int c;
    // Different prefixes decide the comparison without reading the record.
    if (usePrefixes && keyPrefix != index.prefixes[static_cast<size_t>(mid)]) {
      c = keyPrefix < index.prefixes[static_cast<size_t>(mid)] ? -1 : 1;
    } else {
      ByteSpan stored{nullptr, 0};
      if (present && d.type == FieldType::Text) {
        stored = VariableFieldBytes(record, d.offset);
      } else if (present) {
        uint32_t span = RecordSpanSize(record);
        size_t avail = span > static_cast<uint32_t>(d.offset) ? span - d.offset : 0;
        stored = {data_.get() + record + d.offset, avail < width ? avail : width};
      }
      // c compares the key with the stored value, so a negative c searches the lower half.
      c = CompareFieldValues(d.type, keySpan, stored, width);
    }
    if (c < 0) {
      hi = mid - 1;
    } else if (c > 0) {
      lo = mid + 1;
    } else {
      // The position where the bisection meets an equal value; with several equal records it need
      // not be the first.
      return mid;
    }
  }
  return -1;
}
