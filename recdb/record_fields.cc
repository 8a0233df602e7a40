// Field access of RecordDatabase: reading and writing fields by position and
// by id, and the bounds of a record inside the data area. Every read is
// limited to the record's bytes that lie inside the data area, so a record the
// consistency count reported reads as empty text or zero bytes where it has
// none. One thread per object.
#include <cstring>

#include "common/text_util.h"
#include "recdb/record_database.h"
#include "recdb/rxdb_format.h"

namespace {

// Copies n bytes as a terminated text into text[capacity], cutting to fit.
void CopyBytesAsText(const uint8_t* bytes, size_t n, char* text, size_t capacity) {
  // With capacity 5 and 8 bytes, 4 bytes are copied and text[4] ends the text; capacity 0 writes
  // nothing.
  if (capacity == 0) return;
  if (n >= capacity) n = capacity - 1;
  if (n > 0) std::memcpy(text, bytes, n);
  text[n] = '\0';
}

}  // namespace

// Fixed-size records are variableDataStart_ bytes long; variable ones take the masked length word
// at their start. Word bytes cut off by the end of the data read as zero, and the size is clamped
// to the bytes before dataUsed_: offset 90, dataUsed_ 100 and length 30 give 10. An offset at or
// past dataUsed_, or no data, gives 0, so callers see an empty record.
uint32_t RecordDatabase::RecordSpanSize(uint32_t offset) const {
  if (data_ == nullptr || offset >= static_cast<uint32_t>(dataUsed_)) return 0;
  uint32_t avail = static_cast<uint32_t>(dataUsed_) - offset;
  uint32_t size = static_cast<uint32_t>(variableDataStart_);
  if (variableRecords_) {
    uint8_t word[4] = {};
    std::memcpy(word, data_.get() + offset, avail < 4 ? avail : 4);
    size = ReadU32Le(word) & kRecordLengthMask;
  }
  return size < avail ? size : avail;
}

ByteSpan RecordDatabase::RecordBytes(int view, int position) const {
  long long offset = RecordOffset(view, position);
  // A negative offset from RecordOffset means there is no record, and the span is empty.
  if (offset < 0) return {nullptr, 0};
  uint32_t at = static_cast<uint32_t>(offset);
  return {data_.get() + at, RecordSpanSize(at)};
}

// Variable field index runs from the end of field index-1 (variableDataStart_ for the first) to
// its own end entry. Entries whose two bytes fall outside the span read as 0, and the end is
// clamped to the span, so a damaged record gives an empty or shortened field rather than a
// neighbour's bytes. Start 109 and end 117 give 8 bytes at record+109.
ByteSpan RecordDatabase::VariableFieldBytes(uint32_t offset, int index) const {
  if (index < 0 || index >= variableCount_) return {nullptr, 0};
  uint32_t span = RecordSpanSize(offset);
  const uint8_t* record = data_.get() + offset;
  auto entry = [&](int k) -> uint32_t {
    uint64_t at = static_cast<uint64_t>(fixedPartSize_) + 2u * static_cast<uint64_t>(k);
    return at + 2 <= span ? ReadU16Le(record + at) : 0;
  };
  uint32_t start = index == 0 ? static_cast<uint32_t>(variableDataStart_) : entry(index - 1);
  uint32_t end = entry(index);
  if (end > span) end = span;
  if (start >= end) return {record, 0};
  return {record + start, end - start};
}

// Stricter than RecordSpanSize. The whole length word must lie inside the data, and the length
// must be at least variableDataStart_ and end within dataUsed_. The end entries must never
// decrease and never pass the length. ChangeVariableField reads the end table without clamping, so
// it edits only records that pass. A fixedPartSize_ below 4 fails because the length word belongs
// to the fixed part.
bool RecordDatabase::RecordIsSound(uint32_t offset) const {
  if (data_ == nullptr || fixedPartSize_ < 4) return false;
  uint64_t used = static_cast<uint64_t>(dataUsed_);
  if (offset + 4ull > used) return false;
  const uint8_t* record = data_.get() + offset;
  uint32_t length = ReadU32Le(record) & kRecordLengthMask;
  if (length < static_cast<uint32_t>(variableDataStart_) || offset + uint64_t{length} > used) {
    return false;
  }
  uint32_t previous = static_cast<uint32_t>(variableDataStart_);
  for (int k = 0; k < variableCount_; ++k) {
    uint32_t end = ReadU16Le(record + fixedPartSize_ + 2 * k);
    if (end < previous || end > length) return false;
    previous = end;
  }
  return true;
}

// For text fields d.offset is the variable index, and a nonnegative d.size caps the characters
// shown: 150 stored bytes with size 100 give 100. Fixed fields placed outside the fixed part read
// as empty text. Inside it, only the bytes within the span are passed, so a short record formats
// fewer bytes than the field's width.
void RecordDatabase::FormatField(uint32_t offset, int field, char* text, size_t capacity) const {
  const FieldDescriptor& d = fieldTable_[field];
  if (d.type == FieldType::Text) {
    ByteSpan bytes = VariableFieldBytes(offset, d.offset);
    size_t n = bytes.size;
    if (d.size >= 0 && n > static_cast<size_t>(d.size)) n = static_cast<size_t>(d.size);
    CopyBytesAsText(bytes.data, n, text, capacity);
    return;
  }
  if (d.offset < 0 || d.offset >= fixedPartSize_) {
    CopyText(text, capacity, "");
    return;
  }
  size_t width = static_cast<size_t>(FieldWidth(field));
  uint32_t span = RecordSpanSize(offset);
  size_t avail = span > static_cast<uint32_t>(d.offset) ? span - d.offset : 0;
  ByteSpan value{data_.get() + offset + d.offset, avail < width ? avail : width};
  FormatFixedFieldText(d, value, width, false, text, capacity);
}

// Linear search by id. An unknown id records the error and returns Fail's result, which callers
// test as negative.
int RecordDatabase::FindField(int id) {
  int count = fieldCount();
  for (int i = 0; i < count; ++i) {
    if (fieldTable_[i].id == id) return i;
  }
  return Fail(kErrFieldNotFound);
}

int RecordDatabase::GetFieldTextByPos(int view, int position, int field, char* text,
                                      size_t capacity) {
  if (!CheckRecordAccess(this, "GetFieldTextByPos", view, position, field, text)) return -1;
  if (field < 0 || field >= fieldCount()) {
    CopyText(text, capacity, "");
    return Fail(kErrFieldNotFound);
  }
  const FieldDescriptor& d = fieldTable_[field];
  // Computed fields hold no bytes. Text and character ones are written straight into text and
  // terminated at its last byte; the others are fetched into 16 zeroed bytes and formatted from
  // there.
  if (d.size == kComputedField) {
    if (d.type == FieldType::Text || d.type == FieldType::Chars) {
      GetComputedField(view, position, field, text, capacity);
      if (capacity > 0) text[capacity - 1] = '\0';
      return 0;
    }
    uint8_t scratch[16] = {};
    GetComputedField(view, position, field, scratch, sizeof scratch);
    FormatFixedFieldText(d, {scratch, sizeof scratch}, sizeof scratch, true, text, capacity);
    return 0;
  }
  // ViewArray(view)[position] is the record's offset in the data area.
  FormatField(ViewArray(view)[position], field, text, capacity);
  return 0;
}

int RecordDatabase::GetFieldByPos(int view, int position, int field, void* buffer,
                                  size_t capacity) {
  if (!CheckRecordAccess(this, "GetFieldByPos", view, position, field, buffer)) return -1;
  if (field < 0 || field >= fieldCount()) return Fail(kErrFieldNotFound);
  const FieldDescriptor& d = fieldTable_[field];
  if (d.size == kComputedField) return GetComputedField(view, position, field, buffer, capacity);
  uint32_t offset = ViewArray(view)[position];
  if (d.type == FieldType::Text) {
    FormatField(offset, field, static_cast<char*>(buffer), capacity);
    return 0;
  }
  // Fixed fields copy raw bytes, with the width cut to the caller's capacity. The output is zeroed
  // first, so bytes a short record lacks read as zero.
  size_t width = static_cast<size_t>(FieldWidth(field));
  if (width > capacity) width = capacity;
  auto* out = static_cast<uint8_t*>(buffer);
  std::memset(out, 0, width);
  if (d.offset >= 0 && d.offset < fixedPartSize_) {
    uint32_t span = RecordSpanSize(offset);
    size_t avail = span > static_cast<uint32_t>(d.offset) ? span - d.offset : 0;
    std::memcpy(out, data_.get() + offset + d.offset, avail < width ? avail : width);
  }
  return 0;
}

int RecordDatabase::GetFieldText(int view, int position, int id, char* text, size_t capacity) {
  if (!CheckRecordAccess(this, "GetFieldText", view, position, id, text)) return -1;
  int field = FindField(id);
  // An unknown id blanks the text; GetField leaves its buffer untouched.
  if (field < 0) {
    CopyText(text, capacity, "");
    return field;
  }
  return GetFieldTextByPos(view, position, field, text, capacity);
}

int RecordDatabase::GetField(int view, int position, int id, void* buffer, size_t capacity) {
  if (!CheckRecordAccess(this, "GetField", view, position, id, buffer)) return -1;
  int field = FindField(id);
  if (field < 0) return field;
  return GetFieldByPos(view, position, field, buffer, capacity);
}

int RecordDatabase::SetFieldTextByPos(int view, int position, int field, const char* text) {
  if (!CheckRecordAccess(this, "SetFieldTextByPos", view, position, field, text)) return -1;
  if (field < 0 || field >= fieldCount()) return Fail(kErrFieldNotFound);
  const FieldDescriptor& d = fieldTable_[field];
  // Writes to computed fields are ignored and report success, as are writes to fixed fields placed
  // outside the fixed part.
  if (d.size == kComputedField) return 0;
  if (d.type == FieldType::Text) {
    // Text changes length, so it goes through ChangeVariableField, which can relocate the record.
    return ChangeVariableField(view, position, d.offset, text, std::strlen(text));
  }
  if (d.offset < 0 || d.offset >= fixedPartSize_) return 0;
  uint32_t offset = ViewArray(view)[position];
  size_t width = static_cast<size_t>(FieldWidth(field));
  uint32_t span = RecordSpanSize(offset);
  size_t avail = span > static_cast<uint32_t>(d.offset) ? span - d.offset : 0;
  if (avail > width) avail = width;
  // Parse into a copy so a failure, or a record cut short, changes nothing
  // outside the bytes the record really has.
  uint8_t value[kFieldTextSize] = {};
  if (width > sizeof value) width = sizeof value;
  uint8_t* stored = data_.get() + offset + d.offset;
  std::memcpy(value, stored, avail);
  // Only a nonzero result from ParseFixedFieldText is written back, and only the avail bytes the
  // record has: a field of width 4 with 2 bytes left writes 2 bytes.
  if (ParseFixedFieldText(d, value, width, text) != 0) std::memcpy(stored, value, avail);
  return 0;
}

int RecordDatabase::SetFieldByPos(int view, int position, int field, const void* buffer,
                                  size_t length) {
  if (!CheckRecordAccess(this, "SetFieldByPos", view, position, field, buffer)) return -1;
  if (field < 0 || field >= fieldCount()) return Fail(kErrFieldNotFound);
  const FieldDescriptor& d = fieldTable_[field];
  if (d.size == kComputedField) return 0;
  const char* text = static_cast<const char*>(buffer);
  if (d.type == FieldType::Text) {
    // The text length stops at the first NUL within length.
    return ChangeVariableField(view, position, d.offset, text, strnlen(text, length));
  }
  if (d.offset < 0 || d.offset >= fixedPartSize_) return 0;
  uint32_t offset = ViewArray(view)[position];
  size_t width = static_cast<size_t>(FieldWidth(field));
  uint32_t span = RecordSpanSize(offset);
  size_t avail = span > static_cast<uint32_t>(d.offset) ? span - d.offset : 0;
  // Raw bytes are copied as given, up to the smallest of field width, supplied length and bytes
  // left in the record. Nothing is zero-filled, so a shorter buffer leaves the rest of the field
  // as it was.
  size_t n = width < length ? width : length;
  if (n > avail) n = avail;
  std::memcpy(data_.get() + offset + d.offset, buffer, n);
  return 0;
}

int RecordDatabase::SetFieldText(int view, int position, int id, const char* text) {
  if (!CheckRecordAccess(this, "SetFieldText", view, position, id, text)) return -1;
  int field = FindField(id);
  if (field < 0) return field;
  return SetFieldTextByPos(view, position, field, text);
}

int RecordDatabase::SetField(int view, int position, int id, const void* buffer, size_t length) {
  if (!CheckRecordAccess(this, "SetField", view, position, id, buffer)) return -1;
  int field = FindField(id);
  if (field < 0) return field;
  return SetFieldByPos(view, position, field, buffer, length);
}

// Replaces variable field index of a sound record with length bytes of text. The record first
// moves to the end of the data, so resizing it shifts only its own tail into the free space after
// it, and no other record's offset changes. The end entries from index on move by the size change,
// and the length word is rewritten with its mark bits kept.
int RecordDatabase::ChangeVariableField(int view, int position, int index, const char* text,
                                        size_t length) {
  Touched();
  if (index < 0 || index >= variableCount_) return 0;
  uint32_t offset = ViewArray(view)[position];
  if (!RecordIsSound(offset)) return Fail(kErrCorrupted);
  uint32_t size = ReadU32Le(data_.get() + offset) & kRecordLengthMask;
  const uint8_t* table = data_.get() + offset + fixedPartSize_;
  // start, end and lastEnd are read into values before GrowData, whose realloc can move the block
  // and leave table pointing at freed memory.
  uint32_t start = index == 0 ? static_cast<uint32_t>(variableDataStart_)
                              : ReadU16Le(table + 2 * (index - 1));
  uint32_t end = ReadU16Le(table + 2 * index);
  uint32_t lastEnd = ReadU16Le(table + 2 * (variableCount_ - 1));
  // End offsets are 16-bit: a text that would push the record past 65,535
  // bytes is cut to what still fits.
  size_t room = 65535 - lastEnd + (end - start);
  // Example: lastEnd 1000 and a field of 8 bytes give room 64,543, so the last end can reach
  // 65,535 at most.
  if (length > room) length = room;
  int64_t delta = static_cast<int64_t>(length) - static_cast<int64_t>(end - start);
  // The move needs size free bytes and the resize needs delta more, but never both at once, since
  // the move leaves dataUsed_ unchanged; the larger of the two is enough. A shrink needs only
  // size.
  int64_t need = delta > static_cast<int64_t>(size) ? delta : size;
  if (static_cast<int64_t>(dataCapacity_) - dataUsed_ < need) {
    if (GrowData(static_cast<size_t>(need) > 1000000 ? static_cast<size_t>(need) : 1000000) != 0) {
      return Fail(kErrMemoryExhausted);
    }
  }
  (void)MoveRecordToEnd(view, position);  // the position was checked by the caller
  // After the move the record is the last one and ends at dataUsed_.
  offset = static_cast<uint32_t>(dataUsed_) - size;
  uint8_t* record = data_.get() + offset;
  // The later variable fields slide by delta before the text is copied, so growth doesn't
  // overwrite them and a shrink closes the gap.
  std::memmove(record + end + delta, record + end, size - end);
  std::memcpy(record + start, text, length);
  // Ten characters written into an empty field add 10 to its end entry and to every later one.
  for (int k = index; k < variableCount_; ++k) {
    uint8_t* entry = record + fixedPartSize_ + 2 * k;
    WriteU16Le(entry, static_cast<uint16_t>(ReadU16Le(entry) + delta));
  }
  uint32_t word = ReadU32Le(record);
  uint32_t newSize = static_cast<uint32_t>(size + delta);
  WriteU32Le(record, (word & kRecordMarkMask) | (newSize & kRecordLengthMask));
  dataUsed_ = static_cast<int>(dataUsed_ + delta);
  return 0;
}
