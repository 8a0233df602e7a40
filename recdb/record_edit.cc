// Adding, deleting and relocating records of RecordDatabase, and the growth
// of the data area and the view arrays. After each operation the records tile
// [0, dataUsed) as they did before it. One thread per object.
#include <cstring>

#include "recdb/record_database.h"
#include "recdb/rxdb_format.h"

namespace {
constexpr size_t kDataGrowth = 1000000;
constexpr int kRecordGrowth = 1000;
// AddRecord grows the data by 1,000,000 bytes whenever fewer than 5000 bytes are free after
// dataUsed_, and the view arrays grow by 1000 entries per view.
constexpr int kAddRecordMargin = 5000;
}  // namespace

// Extends the data area by extra bytes with realloc and zeroes the new tail, so bytes past
// dataUsed_ read as zero. The total is capped at 0x7FFFFFFF so it still fits the int
// dataCapacity_. On failure it returns -1, and the old block, capacity and contents stay as they
// were.
int RecordDatabase::GrowData(size_t extra) {
  size_t newCapacity = static_cast<size_t>(dataCapacity_) + extra;
  if (newCapacity > 0x7FFFFFFFu) return -1;
  void* moved = std::realloc(data_.get(), newCapacity);
  if (moved == nullptr) return -1;
  (void)data_.release();
  data_.reset(static_cast<uint8_t*>(moved));
  std::memset(data_.get() + dataCapacity_, 0, newCapacity - static_cast<size_t>(dataCapacity_));
  dataCapacity_ = static_cast<int>(newCapacity);
  return 0;
}

// views_ holds viewCount_ arrays side by side, view k starting at entry k * recordCapacity_.
// Growing every array by 1000 entries means each array after the first must slide to its new
// start.
int RecordDatabase::GrowViews() {
  Touched();
  size_t oldCapacity = static_cast<size_t>(recordCapacity_);
  size_t newCapacity = oldCapacity + kRecordGrowth;
  // The entry cap keeps the byte count, four per entry, below 2^31.
  if (newCapacity * static_cast<size_t>(viewCount_) > 0x1FFFFFFFu) return -1;
  void* moved = std::realloc(views_.get(), newCapacity * static_cast<size_t>(viewCount_) * 4);
  if (moved == nullptr) return -1;
  (void)views_.release();
  views_.reset(static_cast<uint32_t*>(moved));
  uint32_t* base = views_.get();
  // Arrays move from the last down to the second, highest first, because each new start lies above
  // the old one, and moving a lower array first would overwrite the start of the next array still
  // in place. View 0 starts at 0 and stays put. Only the recordCount_[k] entries in use are
  // copied.
  for (int k = viewCount_ - 1; k > 0; --k) {
    std::memmove(base + k * newCapacity, base + k * oldCapacity,
                 static_cast<size_t>(recordCount_[k]) * 4);
  }
  recordCapacity_ = static_cast<int>(newCapacity);
  return 0;
}

// Appends an empty record at dataUsed_ to the current view and, when that is not view 0, to view 0
// too, making it the current record in both. A new record is variableDataStart_ bytes long, the
// fixed part and the end table with no variable bytes. modified_ is left as it was.
int RecordDatabase::AddRecord() {
  Touched();
  if (dataUsed_ + kAddRecordMargin > dataCapacity_ && GrowData(kDataGrowth) != 0) {
    return Fail(kErrMemoryExhausted);
  }
  int view = currentView_;
  if ((recordCount_[view] >= recordCapacity_ || recordCount_[0] >= recordCapacity_) &&
      GrowViews() != 0) {
    return Fail(kErrMemoryExhausted);
  }
  int size = variableDataStart_;
  // The checks are repeated after any growth, so a growth that failed or fell short, or a negative
  // size from a damaged layout, stops before anything is written.
  if (recordCount_[view] >= recordCapacity_ || recordCount_[0] >= recordCapacity_ ||
      static_cast<int64_t>(dataUsed_) + size > dataCapacity_ || size < 0) {
    return Fail(kErrMemoryExhausted);
  }
  uint32_t offset = static_cast<uint32_t>(dataUsed_);
  ViewArray(view)[recordCount_[view]] = offset;
  // The new record's position is the old count, so it becomes the current record of the view.
  currentRecord_[view] = recordCount_[view]++;
  if (view != 0) {
    ViewArray(0)[recordCount_[0]] = offset;
    currentRecord_[0] = recordCount_[0]++;
  }
  uint8_t* record = data_.get() + offset;
  std::memset(record, 0, static_cast<size_t>(size));
  if (variableRecords_) {
    // A record smaller than its length word only arises from a corrupt
    // header's layout; the word is then kept inside the record's bytes.
    uint8_t word[4];
    WriteU32Le(word, static_cast<uint32_t>(size));
    std::memcpy(record, word, size < 4 ? static_cast<size_t>(size) : 4);
    // Every end entry is set to the record size, so each variable field runs from size to size and
    // reads empty; an entry whose two bytes would not fit inside the record is skipped.
    for (int k = 0; k < variableCount_; ++k) {
      size_t at = static_cast<size_t>(fixedPartSize_) + 2 * static_cast<size_t>(k);
      if (at + 2 <= static_cast<size_t>(size)) WriteU16Le(record + at, static_cast<uint16_t>(size));
    }
  }
  dataUsed_ += size;
  int count = fieldCount();
  // Each stored fixed field gets the value ParseFixedFieldText makes from an empty text. Only a
  // nonzero result is written, and never more than the bytes left in the record. Text fields,
  // computed fields and offsets outside the fixed part are skipped.
  for (int field = 0; field < count; ++field) {
    const FieldDescriptor& d = fieldTable_[field];
    if (d.type == FieldType::Text || d.size == kComputedField) continue;
    if (d.offset < 0 || d.offset >= fixedPartSize_) continue;
    size_t width = static_cast<size_t>(FieldWidth(field));
    size_t avail = static_cast<size_t>(size - d.offset);
    uint8_t value[kFieldTextSize] = {};
    if (width > sizeof value) width = sizeof value;
    if (ParseFixedFieldText(d, value, width, "") != 0) {
      std::memcpy(record + d.offset, value, avail < width ? avail : width);
    }
  }
  return 0;
}

// With dataUsed_ 100, offset 90 and size 20, size is cut to 10, nothing follows to move, and
// dataUsed_ becomes 90.
void RecordDatabase::RemoveBytes(uint32_t offset, uint32_t size) {
  // Edits of a corrupt file's overlapping records can leave an entry at or
  // past the end of the data in use: only bytes inside it are removed.
  uint32_t used = static_cast<uint32_t>(dataUsed_);
  if (offset >= used) return;
  if (size > used - offset) size = used - offset;
  uint8_t* data = data_.get();
  std::memmove(data + offset, data + offset + size, static_cast<size_t>(dataUsed_) - offset - size);
  dataUsed_ -= static_cast<int>(size);
}

// The record's bytes are removed once. Then every view drops each entry holding that offset,
// duplicates included, and entries above it shift down by the removed size. Entries inside the
// removed bytes, from overlapping records, are pulled to the offset. A bad view or position
// returns -1, and an empty view returns Fail(kErrNeedRecord).
int RecordDatabase::DeleteRecord(int view, int position) {
  Touched();
  if (view < 0 || view >= viewCount_) return -1;
  if (recordCount_[view] == 0) return Fail(kErrNeedRecord);
  if (position < 0 || position >= recordCount_[view] || data_ == nullptr) return -1;
  uint32_t offset = ViewArray(view)[position];
  uint32_t size = RecordSpanSize(offset);
  RemoveBytes(offset, size);
  for (int k = 0; k < viewCount_; ++k) {
    uint32_t* entries = ViewArray(k);
    int kept = 0;
    for (int i = 0; i < recordCount_[k]; ++i) {
      uint32_t e = entries[i];
      if (e == offset) {
        // A current record past the dropped entry moves down one, so it stays on the same record:
        // current 4, deleting position 2, gives 3. When the deleted record was the current one,
        // the index stays, and the clamp below moves it to the new last position, or to -1 when
        // the view empties.
        if (currentRecord_[k] > kept) --currentRecord_[k];
        continue;
      }
      if (e > offset) e = e < offset + size ? offset : e - size;
      entries[kept++] = e;
    }
    recordCount_[k] = kept;
    if (currentRecord_[k] >= kept) currentRecord_[k] = kept - 1;
  }
  modified_ = 1;
  return 0;
}

// Moves the record's bytes to the end of the data in use. dataUsed_ and every view position stay
// unchanged; only offsets change. modified_ is set even when nothing moves, and an empty view
// returns 0.
int RecordDatabase::MoveRecordToEnd(int view, int position) {
  Touched();
  if (view < 0 || view >= viewCount_ || data_ == nullptr) return -1;
  if (recordCount_[view] == 0) return 0;
  if (position < 0 || position >= recordCount_[view]) return -1;
  uint32_t offset = ViewArray(view)[position];
  uint32_t size = RecordSpanSize(offset);
  modified_ = 1;
  if (offset + size == static_cast<uint32_t>(dataUsed_) || size == 0) return 0;
  if (static_cast<int64_t>(dataUsed_) + size > dataCapacity_ &&
      GrowData(size > kDataGrowth ? size : kDataGrowth) != 0) {
    return Fail(kErrMemoryExhausted);
  }
  uint8_t* data = data_.get();
  // Example: A at 0 with 40 bytes, B at 40 with 60 bytes, dataUsed_ 100. A is copied to 100..140,
  // then bytes 40..140 slide down by 40, so B starts at 0 and A at 60, the value of moved. B's
  // entry 40 becomes 0.
  std::memcpy(data + dataUsed_, data + offset, size);
  std::memmove(data + offset, data + offset + size, static_cast<size_t>(dataUsed_) - offset);
  uint32_t moved = static_cast<uint32_t>(dataUsed_) - size;
  for (int k = 0; k < viewCount_; ++k) {
    uint32_t* entries = ViewArray(k);
    for (int i = 0; i < recordCount_[k]; ++i) {
      uint32_t e = entries[i];
      if (e < offset) continue;
      // Entries inside the record (overlapping records of a corrupt file)
      // travel with its bytes.
      entries[i] = e < offset + size ? moved + (e - offset) : e - size;
    }
  }
  return 0;
}
