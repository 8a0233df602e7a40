// RecordDatabase construction, the error table, the do-nothing slots of the
// database window, type selection and the state accessors. One thread per
// object.
#include "recdb/record_database.h"

#include <cstring>

#include "common/text_util.h"
#include "platform/file.h"
#include "recdb/rxdb_format.h"

namespace {

// Indexed by RecordDatabaseError: entry k is the text of code k, so the order must match the enum,
// 0 through 16.
constexpr const char* kErrorTexts[] = {
    "No error",
    "Cannot start",
    "Cannot create the\ndatabase window",
    "Memory allocation error",
    "File not found",
    "Not a database file",
    "Invalid database type or the file has been created\nby a newer version of this program",
    "File corrupted",
    "Memory exhausted.\nSave and reload",
    "At least one record required",
    "Cannot create the file",
    "No more space on disk",
    "Field not found",
    "Not found",
    "Cannot rename saved file",
    "Cannot delete backup file",
    "File locked, cannot save",
};

}  // namespace

// Any code outside the table, including a negated result such as -4, gives "" instead of reading
// past the array.
const char* RecordDatabaseErrorText(int code) {
  constexpr int count = static_cast<int>(sizeof kErrorTexts / sizeof kErrorTexts[0]);
  return code >= 0 && code < count ? kErrorTexts[code] : "";
}

// Copies only the bytes that are left; once position is at or past size, nothing is copied and 0
// is returned. position moves forward by the number actually copied.
size_t ByteReader::Read(void* out, size_t n) {
  size_t left = position < size ? size - position : 0;
  if (n > left) n = left;
  if (n > 0) std::memcpy(out, data + position, n);
  position += n;
  return n;
}

// viewCount is clamped to the range 1..kMaxViews: 0 becomes 1 and 12 becomes 10.
RecordDatabase::RecordDatabase(void* moduleInstance, int viewCount)
    : viewCount_(viewCount < 1 ? 1 : (viewCount > kMaxViews ? kMaxViews : viewCount)),
      moduleInstance_(moduleInstance) {
  // No window class is registered: no program of this system shows the
  // database window, so construction cannot fail.
}

// ReleaseLock builds the lock file's name from path_, which FreeData does not clear.
RecordDatabase::~RecordDatabase() {
  FreeData();
  ReleaseLock();
}

int RecordDatabase::OpenRecordDialog() { return 0; }
int RecordDatabase::OpenSortDialog() { return 0; }
int RecordDatabase::OpenFindDialog() { return 0; }
int RecordDatabase::OpenReplaceDialog() { return 0; }
int RecordDatabase::OpenColumnsDialog() { return 0; }

// An out-of-range view leaves currentView_ unchanged.
int RecordDatabase::SelectView(int view) {
  if (view < 0 || view >= viewCount_) return 0;
  currentView_ = view;
  return 1;
}

intptr_t RecordDatabase::WindowProcedure(void*, unsigned, uintptr_t, intptr_t) { return 0; }
intptr_t RecordDatabase::RecordDialogProcedure(void*, unsigned, uintptr_t, intptr_t) { return 0; }
intptr_t RecordDatabase::SortDialogProcedure(void*, unsigned, uintptr_t, intptr_t) { return 0; }
intptr_t RecordDatabase::FindDialogProcedure(void*, unsigned, uintptr_t, intptr_t) { return 0; }
intptr_t RecordDatabase::ReplaceDialogProcedure(void*, unsigned, uintptr_t, intptr_t) { return 0; }
intptr_t RecordDatabase::ColumnsDialogProcedure(void*, unsigned, uintptr_t, intptr_t) { return 0; }

void RecordDatabase::BuildView(int) {}
// The base class accepts only index 0 and calls nothing for it.
int RecordDatabase::SelectType(int index) { return index == 0 ? 1 : 0; }
int RecordDatabase::ReadExtraHeader(ByteReader*) { return 0; }
int RecordDatabase::WriteExtraHeader(File*) { return 0; }
void RecordDatabase::PaintRow(void*, int, int) {}
void RecordDatabase::PaintRowDecorations(void*, int, int) {}
int RecordDatabase::GetComputedField(int, int, int, void*, size_t) { return -1; }

// A null lockFile_ means no lock is held, so nothing is deleted. Otherwise the lock file is
// deleted by name and then the handle is closed; the buffer has 8 bytes beyond the path size for
// the ".lock" suffix.
void RecordDatabase::ReleaseLock() {
  if (lockFile_ == nullptr) return;
  char lockPath[kRecordDatabasePathSize + 8];
  FormatText(lockPath, sizeof lockPath, "%s.lock", path_);
  DeletePath(lockPath);
  lockFile_.reset();
}

// Touched runs first, so any search index built before this call no longer matches editCount_. The
// counts are reset for all kMaxViews views, not only the first viewCount_.
void RecordDatabase::FreeData() {
  Touched();
  data_.reset();
  views_.reset();
  dataCapacity_ = 0;
  dataUsed_ = 0;
  recordCapacity_ = 0;
  for (int k = 0; k < kMaxViews; ++k) {
    recordCount_[k] = 0;
    currentRecord_[k] = 0;
    firstVisibleRow_[k] = 0;
  }
}

// fieldCount_ counts the rows before the End row, and a null table gives 0. The layout is copied
// only while no database is open, so a loaded file keeps its own layout. Example: fixed part 40
// with 3 variable fields gives variableDataStart_ 40 + 2*3 = 46.
void RecordDatabase::SetType(int index, const char* name, int fixedPartSize, int variableCount,
                             const FieldDescriptor* table, const char* const* fieldNames) {
  typeIndex_ = index;
  CopyText(typeName_, sizeof typeName_, name);
  defaultFixedPartSize_ = fixedPartSize;
  defaultVariableCount_ = variableCount;
  defaultLayoutWord1_ = 0;
  defaultLayoutWord2_ = 0;
  fieldTable_ = table;
  fieldNames_ = fieldNames;
  fieldCount_ = 0;
  while (table != nullptr && table[fieldCount_].type != FieldType::End) ++fieldCount_;
  if (data_ == nullptr) {  // no database open: new records get this type's layout
    fixedPartSize_ = fixedPartSize;
    variableCount_ = variableCount;
    variableDataStart_ = fixedPartSize + 2 * variableCount;
    layoutWord1_ = 0;
    layoutWord2_ = 0;
  }
}

// Only the pointers are stored, so the caller's arrays must stay valid for as long as this object
// sorts with them.
void RecordDatabase::SetSortSpecs(const int* sortKeyIds, const SortSpec* sortSpecs, int count) {
  sortKeyIds_ = sortKeyIds;
  sortSpecs_ = sortSpecs;
  sortSpecCount_ = count;
}

// The views lie back to back, recordCapacity_ entries each: with capacity 100, view 2 starts at
// entry 200. There is no range check.
uint32_t* RecordDatabase::ViewArray(int view) const {
  return views_.get() + static_cast<size_t>(view) * static_cast<size_t>(recordCapacity_);
}

int RecordDatabase::recordCount(int view) const {
  return view >= 0 && view < viewCount_ ? recordCount_[view] : 0;
}

int RecordDatabase::currentRecord(int view) const {
  return view >= 0 && view < viewCount_ ? currentRecord_[view] : 0;
}

// Every name up to field must be non-null, so a name list that ends early with nullptr gives ""
// for the fields after that end.
const char* RecordDatabase::FieldName(int field) const {
  if (fieldNames_ == nullptr || field < 0 || field >= fieldCount()) return "";
  for (int i = 0; i <= field; ++i) {
    if (fieldNames_[i] == nullptr) return "";
  }
  return fieldNames_[field];
}

// A fixed field ends where the next non-Text field starts, or at defaultFixedPartSize_ when no
// such field follows. Offsets 0 and 4 give the first field a width of 4, and a negative difference
// gives 0.
int RecordDatabase::FieldWidth(int field) const {
  int count = fieldCount();
  if (field < 0 || field >= count || fieldTable_[field].type == FieldType::Text) return 0;
  int end = defaultFixedPartSize_;
  for (int next = field + 1; next < count; ++next) {
    if (fieldTable_[next].type != FieldType::Text) {
      end = fieldTable_[next].offset;
      break;
    }
  }
  int width = end - fieldTable_[field].offset;
  return width > 0 ? width : 0;
}

long long RecordDatabase::RecordOffset(int view, int position) const {
  if (data_ == nullptr || view < 0 || view >= viewCount_ || position < 0 ||
      position >= recordCount_[view]) {
    return -1;
  }
  return ViewArray(view)[position];
}

// Only variable-length records are checked, and only over view 0's records; fixed records or no
// data give 0.
int RecordDatabase::VerifyConsistency() {
  if (!variableRecords_ || data_ == nullptr) return 0;
  return CountInconsistencies(data_.get(), static_cast<uint32_t>(dataUsed_), ViewArray(0),
                              static_cast<size_t>(recordCount_[0]),
                              static_cast<uint32_t>(fixedPartSize_),
                              static_cast<uint32_t>(variableCount_));
}
