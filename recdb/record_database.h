// RecordDatabase: one RXDB database held in memory. It loads a whole file,
// keeps every record in one data area, lets callers read and change fields
// through views, and writes a whole new file on Save. Derived classes give a
// database its schema (field tables, types, sort specs, views) by overriding
// the 23 virtual operations, which keep a fixed slot order; the operations of
// the database window are slots here that do nothing.
//
// Results are 0 or a negated error code, which is also kept in lastError
// (ShowLastError shows its message). The engine shows nothing itself: Load,
// ShowLastError and ShowCorruptionWarning are the faces that show message
// boxes (record_messages.cc), over LoadFile and lastError, which do not.
// One thread uses an object at a time.
//
// Records are addressed as (view, position). Views hold each record as its
// offset in the data area, so growing the area never invalidates them; an
// offset changes only when records move (DeleteRecord, MoveRecordToEnd, a
// change of a variable field). Every read of a record is bounded by the data
// area and by the record's own length, so a record that the consistency count
// found corrupt reads as empty text or zero bytes where it has none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/path.h"
#include "recdb/field_types.h"

class File;

// Error codes kept in lastError; operations return them negated.
enum RecordDatabaseError : int {
  kErrNone = 0,
  kErrCannotStart = 1,
  kErrCannotCreateWindow = 2,
  kErrMemory = 3,
  kErrFileNotFound = 4,
  kErrNotDatabase = 5,
  kErrInvalidType = 6,
  kErrCorrupted = 7,
  kErrMemoryExhausted = 8,
  kErrNeedRecord = 9,
  kErrCannotCreateFile = 10,
  kErrDiskFull = 11,
  kErrFieldNotFound = 12,
  kErrNotFound = 13,
  kErrCannotRename = 14,
  kErrCannotDeleteBackup = 15,
  kErrFileLocked = 16,
};

// The caption of the box about damaged records after a load.
constexpr const char* kCorruptionWarningCaption = "File corrupted";

// The message of an error code ("" for codes outside the table).
const char* RecordDatabaseErrorText(int code);

constexpr int kMaxViews = 10;
constexpr int kMaxSortKeys = 5;
constexpr int kTypeNameSize = 20;
constexpr int kRecordDatabasePathSize = static_cast<int>(kPathSize);

// A sort spec: up to kMaxSortKeys field positions ending with -1.
struct SortSpec {
  int positions[kMaxSortKeys + 1];
};

// Reads from a loaded file image; the type of ReadExtraHeader's argument.
struct ByteReader {
  const uint8_t* data;
  size_t size;
  size_t position;
  // Copies up to n bytes; returns the number copied.
  size_t Read(void* out, size_t n);
};

class RecordDatabase {
 public:
  // moduleInstance: the module whose resources the window would use (kept,
  // not used here). viewCount: 1 to kMaxViews.
  RecordDatabase(void* moduleInstance, int viewCount);
  virtual ~RecordDatabase();
  RecordDatabase(const RecordDatabase&) = delete;
  RecordDatabase& operator=(const RecordDatabase&) = delete;

  // ---- The 23 virtual operations, in slot order. ----
  // 1. Reads the file at path into memory (LoadFile), then, when records are
  // damaged, shows ShowCorruptionWarning's box. 0, or -3, -4, -5, -6, -7.
  [[nodiscard]] virtual int Load(const char* path);
  // 2. Writes the records of view to path through a temporary file of this
  // save's own, keeping the previous file as the ".bak" companion (see
  // load_save.cc for the steps). A path that is a folder, or whose ".$$$" or
  // ".bak" companion is the path itself, is refused with -10 before anything
  // is written. 0, or -10, -11, -14, -15, -16.
  [[nodiscard]] virtual int Save(const char* path, int view);
  // 3. Appends an empty record to the current view (and view 0) and makes it
  // current. 0 or -8.
  [[nodiscard]] virtual int AddRecord();
  // 4. Removes the record from the data area and every view. 0, -9, or -1 for
  // a position outside the view.
  [[nodiscard]] virtual int DeleteRecord(int view, int position);
  // 5-9. The database window's dialogs; nothing here. Return 0.
  virtual int OpenRecordDialog();
  virtual int OpenSortDialog();
  virtual int OpenFindDialog();
  virtual int OpenReplaceDialog();
  virtual int OpenColumnsDialog();
  // 10. Makes view current when it exists: 1, else 0.
  virtual int SelectView(int view);
  // 11-16. Window and dialog procedures; nothing here. Return 0.
  virtual intptr_t WindowProcedure(void* window, unsigned message, uintptr_t wParam, intptr_t lParam);
  virtual intptr_t RecordDialogProcedure(void* dialog, unsigned message, uintptr_t wParam, intptr_t lParam);
  virtual intptr_t SortDialogProcedure(void* dialog, unsigned message, uintptr_t wParam, intptr_t lParam);
  virtual intptr_t FindDialogProcedure(void* dialog, unsigned message, uintptr_t wParam, intptr_t lParam);
  virtual intptr_t ReplaceDialogProcedure(void* dialog, unsigned message, uintptr_t wParam, intptr_t lParam);
  virtual intptr_t ColumnsDialogProcedure(void* dialog, unsigned message, uintptr_t wParam, intptr_t lParam);
  // 17. Fills a view the class defines; nothing here.
  virtual void BuildView(int mode);
  // 18. Selects database type index: 1 when it exists, else 0 and no change.
  // The base class has one unnumbered type.
  virtual int SelectType(int index);
  // 19, 20. Extra bytes after the header; none here (0).
  virtual int ReadExtraHeader(ByteReader* reader);
  virtual int WriteExtraHeader(File* file);
  // 21, 22. Grid painting; nothing here.
  virtual void PaintRow(void* context, int view, int row);
  virtual void PaintRowDecorations(void* context, int view, int row);
  // 23. Writes a computed field's value into buffer[capacity]: -1 here,
  // nothing written.
  virtual int GetComputedField(int view, int position, int field, void* buffer, size_t capacity);

  // ---- Load core, messages, lock. ----
  // Load without any message box: 0 (consistencyErrors() then counts the
  // damaged records, which stay open), or -3, -4, -5, -6, -7.
  [[nodiscard]] int LoadFile(const char* path);
  // Load over a file image already in memory (what Load uses after reading the
  // file; the fuzzer drives it directly). path is only recorded. Never reads
  // outside image[0..size).
  [[nodiscard]] int LoadImage(const char* path, const uint8_t* image, size_t size);
  // Shows the message of lastError in a box with caption "Error".
  int ShowLastError() const;
  // The warning about damaged records after a load: its text, and the box
  // (caption kCorruptionWarningCaption, warning icon) when the last load
  // counted any; 0 without a box when it counted none.
  void CorruptionWarningText(char* text, size_t capacity) const;
  int ShowCorruptionWarning() const;
  // Deletes path + ".lock" and closes the lock when one is held.
  void ReleaseLock();

  // ---- Field access (record_fields.cc). ----
  // Text buffers are text[capacity]; results are always terminated and cut to
  // fit. Raw buffers get at most capacity bytes.
  int FindField(int id);
  int GetFieldTextByPos(int view, int position, int field, char* text, size_t capacity);
  int GetFieldByPos(int view, int position, int field, void* buffer, size_t capacity);
  int GetFieldText(int view, int position, int id, char* text, size_t capacity);
  int GetField(int view, int position, int id, void* buffer, size_t capacity);
  [[nodiscard]] int SetFieldTextByPos(int view, int position, int field, const char* text);
  // buffer holds length bytes: a fixed field takes its width of them (fewer
  // when length is smaller); a text field takes the text up to a NUL.
  [[nodiscard]] int SetFieldByPos(int view, int position, int field, const void* buffer,
                                  size_t length);
  [[nodiscard]] int SetFieldText(int view, int position, int id, const char* text);
  [[nodiscard]] int SetField(int view, int position, int id, const void* buffer, size_t length);
  // Moves the record to the end of the data area; positions stay. -1 for a
  // position outside the view.
  [[nodiscard]] int MoveRecordToEnd(int view, int position);

  // ---- Views (views.cc). ----
  // Sorts view by sortSpecs[spec]; equal records keep no defined order.
  void SortView(int view, int spec, bool descending);
  // Binary search of a view sorted ascending on the field with that id. key is
  // a NUL-terminated text for Text, Chars and Masked, else the stored value
  // (at least the field's width of bytes). Position, -1 or -12.
  int FindRecord(int view, int id, const void* key);
  // Replaces view's contents with the records of view 0 for which keep says
  // true, in storage order; resets the current record when it fell off.
  void FillView(int view, bool (*keep)(RecordDatabase* db, int position, void* context),
                void* context);

  // ---- State. ----
  int lastError() const { return lastError_; }
  void setLastError(int code) { lastError_ = code; }
  bool hasData() const { return data_ != nullptr; }
  bool modified() const { return modified_ != 0; }
  bool scrambled() const { return scrambled_ != 0; }
  int viewCount() const { return viewCount_; }
  int recordCount(int view) const;
  int currentView() const { return currentView_; }
  int currentRecord(int view) const;
  int recordCapacity() const { return recordCapacity_; }
  int dataCapacity() const { return dataCapacity_; }
  int dataUsed() const { return dataUsed_; }
  int typeIndex() const { return typeIndex_; }
  const char* typeName() const { return typeName_; }
  const char* path() const { return path_; }
  int fixedPartSize() const { return fixedPartSize_; }
  int variableCount() const { return variableCount_; }
  int variableDataStart() const { return variableDataStart_; }
  uint32_t classWordA() const { return classWordA_; }
  bool variableRecords() const { return variableRecords_ != 0; }
  // Consistency count of the last Load.
  int consistencyErrors() const { return consistencyErrors_; }
  // The field table of the selected type, and its number of rows.
  const FieldDescriptor* fieldTable() const { return fieldTable_; }
  int fieldCount() const { return fieldCount_; }
  // Display name of the field at position ("" when the class gives none).
  const char* FieldName(int field) const;
  // Width in bytes of the fixed field at position (0 for Text fields).
  int FieldWidth(int field) const;
  // Offset of the record at (view, position) in the data area, or -1.
  long long RecordOffset(int view, int position) const;
  // The bytes of a record that lie inside the data area and its length word.
  ByteSpan RecordBytes(int view, int position) const;
  // Runs the consistency count over the loaded data (0 for fixed records).
  int VerifyConsistency();

 protected:
  // Frees data and views and empties every view.
  void FreeData();
  // Sets the type members; derived classes call it from SelectType.
  void SetType(int index, const char* name, int fixedPartSize, int variableCount,
               const FieldDescriptor* table, const char* const* fieldNames);
  void SetSortSpecs(const int* sortKeyIds, const SortSpec* sortSpecs, int count);
  uint32_t* ViewArray(int view) const;

  int modified_ = 0;
  int scrambled_ = 0;
  int recordCapacity_ = 0;
  int dataCapacity_ = 0;
  int dataUsed_ = 0;
  int currentView_ = 0;
  int viewCount_ = 1;
  int recordCount_[kMaxViews] = {};
  int currentRecord_[kMaxViews] = {};
  int firstVisibleRow_[kMaxViews] = {};
  int variableRecords_ = 0;
  uint32_t classWordA_ = 0;
  uint32_t classWordB_ = 0;
  int typeIndex_ = -1;
  int sortDescending_ = 0;
  int defaultFixedPartSize_ = 0;
  int fixedPartSize_ = 0;
  int defaultVariableCount_ = 0;
  int variableCount_ = 0;
  int variableDataStart_ = 0;
  int defaultLayoutWord1_ = 0;
  int layoutWord1_ = 0;
  int defaultLayoutWord2_ = 0;
  int layoutWord2_ = 0;
  uint32_t reservedWords_[5] = {};
  void* moduleInstance_ = nullptr;
  char path_[kRecordDatabasePathSize] = {};
  char typeName_[kTypeNameSize] = {};
  int lastError_ = 0;
  std::unique_ptr<File> lockFile_;
  const FieldDescriptor* fieldTable_ = nullptr;
  const char* const* fieldNames_ = nullptr;
  int fieldCount_ = 0;  // rows of fieldTable_ before its end row
  const int* sortKeyIds_ = nullptr;
  const SortSpec* sortSpecs_ = nullptr;
  int sortSpecCount_ = 0;
  int consistencyErrors_ = 0;
  // Counts every change that moves records or changes a view's contents; a
  // search index is good while it matches.
  uint64_t editCount_ = 0;
  void Touched() { ++editCount_; }

 private:
  // The sort prefixes (TextSortPrefix) of a view's primary Text key, in view
  // order, built by SortView so that FindRecord bisects a compact array and
  // reads a record only where the prefixes are equal.
  struct SearchIndex {
    uint64_t editCount = 0;
    int field = -1;
    bool descending = false;
    std::vector<uint64_t> prefixes;
  };
  SearchIndex searchIndex_[kMaxViews];

  struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t, FreeDeleter> data_;
  std::unique_ptr<uint32_t, FreeDeleter> views_;

  // LoadImage's work. When owned holds image (capacity bytes from malloc) and
  // it has room for the data area, the data is moved down inside it and it
  // becomes the data area; otherwise the data is copied.
  int LoadImageCore(const char* path, const uint8_t* image, size_t size,
                    std::unique_ptr<uint8_t, FreeDeleter>* owned, size_t capacity);

  int Fail(int code) {
    lastError_ = code;
    return -code;
  }
  int WriteFile(File* file, int view);
  // Record extent helpers (record_fields.cc).
  uint32_t RecordSpanSize(uint32_t offset) const;
  ByteSpan VariableFieldBytes(uint32_t offset, int index) const;
  bool RecordIsSound(uint32_t offset) const;
  int ChangeVariableField(int view, int position, int index, const char* text, size_t length);
  int GrowData(size_t extra);
  int GrowViews();
  void RemoveBytes(uint32_t offset, uint32_t size);
  // Reads the field at (record offset, field position) as text.
  void FormatField(uint32_t offset, int field, char* text, size_t capacity) const;

  friend bool CheckRecordAccess(const RecordDatabase* db, const char* operation, int view,
                                int position, int field, const void* buffer);
};

// Tests only: called by Save after each of its steps (1 the temporary file is
// complete, 2 the backup link exists, 3 the backup is in place, 4 the new file
// is in place). nullptr removes the hook. Not thread-safe.
using SaveStepHook = void (*)(int step);
void SetSaveStepHookForTest(SaveStepHook hook);

// Checks the arguments of a field access: a buffer, an object, a data area, a
// view and a position that exist. On failure writes one crash-log line, runs
// ReportInternalError and returns false.
bool CheckRecordAccess(const RecordDatabase* db, const char* operation, int view, int position,
                       int field, const void* buffer);

// Tells the user that a non-existent record was accessed, then writes the 32
// "Stack dump" lines to the crash log.
void ReportInternalError();
