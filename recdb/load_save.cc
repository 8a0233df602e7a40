// Load and Save of RecordDatabase: a whole RXDB file in, a whole file out.
//
// Save keeps these invariants, in order:
//   1. The new file is written completely under a temporary name of this
//      save's own (a PendingFile: .Songs.db.<process>-<n>.tmp beside
//      Songs.db) and flushed to disk before anything else is touched; no
//      other save writes that file.
//   2. The backup is made without removing the database file: the current
//      file gets a second name of this save's own (.Songs.bak.<process>-<n>.tmp;
//      a hard link, or a flushed copy where the file system has no links),
//      which then replaces the ".bak" in one rename.
//   3. The temporary file replaces the database file in one rename.
// At every moment the database file is whole (old or new), and the ".bak" is
// whole (the previous backup or the previous file). A failure before step 3
// leaves the database file as it was; a failure in step 3 leaves the complete
// new file under its temporary name. Two saves that overlap each leave a whole
// file of one of them.
//
// Nothing here shows anything: a load that finds damaged records says so in
// consistencyErrors(), and the faces in record_messages.cc show it.
//
// Opens and renames retry a few times with short waits, so that a scanner or
// another program holding the file for a moment does not make them fail.
// One thread per object.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/text_util.h"
#include "platform/file.h"
#include "platform/file_identity.h"
#include "platform/memory.h"
#include "platform/pending_file.h"
#include "platform/process.h"
#include "recdb/record_database.h"
#include "recdb/rxdb_format.h"

namespace {

constexpr int64_t kDataSlack = 1000000;
constexpr int64_t kRecordSlack = 1000;
constexpr int64_t kMaxInt = 0x7FFFFFFF;

constexpr int kFileTries = 5;
constexpr unsigned kFileRetryWaitMs = 50;

// Runs operation (0 or -1 with the system's code in LastSystemError) up to
// kFileTries times, kFileRetryWaitMs apart, while it fails for a reason that
// may pass. Returns its last result; LastSystemError keeps its last code.
template <typename Operation>
int Retry(Operation operation) {
  for (int attempt = 1;; ++attempt) {
    if (operation() == 0) return 0;
    int code = LastSystemError();
    if (attempt >= kFileTries || IsPermanentFileError(code)) return -1;
    SleepMilliseconds(kFileRetryWaitMs);
  }
}

SaveStepHook g_saveStepHook = nullptr;

void SaveStep(int step) {
  if (g_saveStepHook != nullptr) g_saveStepHook(step);
}

// Writes one block, scrambled when asked, through a bounded work buffer so the
// data in memory stays plain. Returns false on a short write.
bool WriteBlock(File* file, const uint8_t* bytes, size_t n, bool scramble) {
  if (!scramble) return file->Write(bytes, n) == n;
  Scrambler scrambler;
  uint8_t chunk[65536];
  for (size_t done = 0; done < n;) {
    size_t piece = n - done < sizeof chunk ? n - done : sizeof chunk;
    std::memcpy(chunk, bytes + done, piece);
    scrambler.Apply(chunk, piece);
    if (file->Write(chunk, piece) != piece) return false;
    done += piece;
  }
  return true;
}

}  // namespace

int RecordDatabase::LoadFile(const char* path) {
  FreeData();
  modified_ = 0;
  consistencyErrors_ = 0;
  CopyText(path_, sizeof path_, path);
  File file;
  if (Retry([&] { return file.Open(path, FileMode::kRead, false, FileShare::kRead); }) != 0) {
    return Fail(kErrFileNotFound);
  }
  long long size = file.Size();
  if (size < 0) return Fail(kErrFileNotFound);
  if (size < static_cast<long long>(kRxdbHeaderSize)) return Fail(kErrNotDatabase);
  // A file the data area could never hold is corrupt whatever its header says.
  if (size > kMaxInt) return Fail(kErrCorrupted);
  // The file is read into a block with the data area's room behind it, which
  // then becomes the data area: one copy from the system, and few page faults.
  size_t capacity = static_cast<size_t>(size) + static_cast<size_t>(kDataSlack);
  std::unique_ptr<uint8_t, FreeDeleter> image(static_cast<uint8_t*>(std::malloc(capacity)));
  if (image == nullptr) return Fail(kErrMemory);
  AdviseWholeUse(image.get(), capacity);
  long long got = file.Read(image.get(), static_cast<size_t>(size));
  file.Close();
  if (got < 0) got = 0;
  const uint8_t* bytes = image.get();
  return LoadImageCore(path, bytes, static_cast<size_t>(got), &image, capacity);
}

int RecordDatabase::LoadImage(const char* path, const uint8_t* image, size_t size) {
  return LoadImageCore(path, image, size, nullptr, 0);
}

int RecordDatabase::LoadImageCore(const char* path, const uint8_t* image, size_t size,
                                  std::unique_ptr<uint8_t, FreeDeleter>* owned,
                                  size_t capacity) {
  FreeData();
  modified_ = 0;
  consistencyErrors_ = 0;
  if (path != path_) CopyText(path_, sizeof path_, path);
  RxdbHeader header;
  if (!ParseRxdbHeader(image, size, &header)) return Fail(kErrNotDatabase);

  SelectType(-1);
  if (header.version == RxdbVersion::k10) {
    for (int index = 0; SelectType(index) != 0; ++index) {
      if (std::strcmp(typeName_, header.typeName) == 0) break;
    }
  }
  if (std::strcmp(typeName_, header.typeName) != 0) return Fail(kErrInvalidType);

  // Check the promised sizes against the image before allocating anything.
  int64_t n = header.recordCount;
  int64_t d = header.dataSize;
  if (n < 0 || d < 0) return Fail(kErrCorrupted);
  classWordA_ = header.classWordA;
  classWordB_ = header.classWordB;
  if (header.version == RxdbVersion::k10) {
    fixedPartSize_ = defaultFixedPartSize_;
    variableCount_ = defaultVariableCount_;
    layoutWord1_ = defaultLayoutWord1_;
    layoutWord2_ = defaultLayoutWord2_;
  } else {
    fixedPartSize_ = header.fixedPartSize;
    variableCount_ = header.variableCount;
    layoutWord1_ = header.layoutWord1;
    layoutWord2_ = header.layoutWord2;
  }
  variableDataStart_ = fixedPartSize_ + 2 * variableCount_;
  std::memcpy(reservedWords_, header.reserved, sizeof reservedWords_);

  ByteReader reader{image, size, kRxdbHeaderSize};
  uint32_t h = header.headerLength == 0 ? kRxdbHeaderSize : header.headerLength;
  scrambled_ = 0;
  if (h == kRxdbHeaderSize + kRxdbFlagsSize) {
    uint8_t flags[4];
    if (reader.Read(flags, 4) != 4) return Fail(kErrCorrupted);
    scrambled_ = (ReadU32Le(flags) & kRxdbFlagScrambled) != 0;
  } else if (h != kRxdbHeaderSize) {
    reader.position = h;
  }
  int64_t left = reader.position < size ? static_cast<int64_t>(size - reader.position) : 0;
  int64_t tableBytes = variableRecords_ ? 4 * n : 0;
  if (tableBytes > left || d > left - tableBytes) return Fail(kErrCorrupted);
  if (!variableRecords_ && d < n * variableDataStart_) return Fail(kErrCorrupted);
  if (d + kDataSlack > kMaxInt || n + kRecordSlack > kMaxInt / viewCount_) {
    return Fail(kErrCorrupted);
  }
  dataCapacity_ = static_cast<int>(d + kDataSlack);
  int rc = ReadExtraHeader(&reader);
  if (rc != 0) {
    dataCapacity_ = 0;
    return rc;
  }
  // The extra header may have moved the position on.
  left = reader.position < size ? static_cast<int64_t>(size - reader.position) : 0;
  if (tableBytes > left || d > left - tableBytes) {
    dataCapacity_ = 0;
    return Fail(kErrCorrupted);
  }

  bool adopt = owned != nullptr && owned->get() == image &&
               capacity >= static_cast<size_t>(dataCapacity_);
  if (!adopt) {
    data_.reset(static_cast<uint8_t*>(std::calloc(static_cast<size_t>(dataCapacity_), 1)));
  }
  recordCapacity_ = static_cast<int>(n + kRecordSlack);
  size_t viewBytes = static_cast<size_t>(viewCount_) * static_cast<size_t>(recordCapacity_) * 4;
  views_.reset(static_cast<uint32_t*>(std::calloc(viewBytes, 1)));
  if ((!adopt && data_ == nullptr) || views_ == nullptr) {
    FreeData();
    return Fail(kErrMemory);
  }
  AdviseWholeUse(views_.get(), viewBytes);
  uint32_t* offsets = ViewArray(0);
  if (variableRecords_) {
    std::vector<uint8_t> table(static_cast<size_t>(tableBytes));
    reader.Read(table.data(), table.size());
    if (scrambled_) ScrambleBlock(table.data(), table.size());
    for (int64_t i = 0; i < n; ++i) {
      uint32_t offset = ReadU32Le(table.data() + 4 * i);
      if (offset >= d) {
        FreeData();
        return Fail(kErrCorrupted);
      }
      offsets[i] = offset;
    }
  } else {
    for (int64_t i = 0; i < n; ++i) offsets[i] = static_cast<uint32_t>(i * variableDataStart_);
  }
  if (adopt) {
    // The data lies behind the header and the table in the same block: move
    // it to the block's start and clear the room behind it.
    uint8_t* block = owned->get();
    std::memmove(block, block + reader.position, static_cast<size_t>(d));
    std::memset(block + d, 0, static_cast<size_t>(dataCapacity_ - d));
    data_.reset(owned->release());
  } else {
    reader.Read(data_.get(), static_cast<size_t>(d));
  }
  if (scrambled_) ScrambleBlock(data_.get(), static_cast<size_t>(d));
  recordCount_[0] = static_cast<int>(n);
  dataUsed_ = static_cast<int>(d);
  currentView_ = 0;
  currentRecord_[0] = 0;

  consistencyErrors_ = VerifyConsistency();
  return 0;
}

void SetSaveStepHookForTest(SaveStepHook hook) { g_saveStepHook = hook; }

int RecordDatabase::Save(const char* path, int view) {
  if (view < 0 || view >= viewCount_) view = 0;
  // The companions must be other files than the database itself, and the
  // database must be a file: a save never writes in place. They are compared
  // by name, not by identity: between its steps a save leaves the backup's
  // second name a hard link of the database, one file under two names.
  char oldTempPath[kRecordDatabasePathSize + 40];
  char backupPath[kRecordDatabasePathSize + 40];
  if (path == nullptr || path[0] == '\0' || IsDirectoryPath(path) ||
      !CompanionPath(path, ".$$$", oldTempPath, sizeof oldTempPath) ||
      !CompanionPath(path, ".bak", backupPath, sizeof backupPath) ||
      SameEntryName(path, oldTempPath) || SameEntryName(path, backupPath)) {
    return Fail(kErrCannotCreateFile);
  }
  // The backup's second name is deleted before it is made: never one of the two.
  std::string linkPath = TemporaryPathFor(backupPath);
  if (SameEntryName(path, linkPath.c_str()) || SameEntryName(backupPath, linkPath.c_str())) {
    return Fail(kErrCannotCreateFile);
  }
  if (view == 0 && std::strcmp(path, path_) != 0) CopyText(path_, sizeof path_, path);

  // 1. The whole new file under this save's own temporary name, on disk.
  PendingFile file;
  PlatformResult created = PlatformResult::kFailed;
  // Its result is created's: a device (kNotAFile) ends the tries at once.
  (void)Retry([&] {
    created = file.Create(path, false);
    return created == PlatformResult::kFailed ? -1 : 0;
  });
  if (created != PlatformResult::kOk) return Fail(kErrCannotCreateFile);
  int rc = WriteFile(&file.file(), view);
  if (rc == 0 && file.Seal() != PlatformResult::kOk) rc = -kErrDiskFull;
  if (rc != 0) {
    file.Abandon();
    if (rc == -kErrDiskFull) return Fail(kErrDiskFull);
    return rc;
  }
  ReleaseLock();
  SaveStep(1);

  // 2. The current file becomes the backup while keeping its own name.
  if (PathExists(path)) {
    DeletePath(linkPath.c_str());  // a leftover of an earlier process with our number
    if (Retry([&] { return LinkOrCopyPath(path, linkPath.c_str()); }) != 0) {
      file.Keep();
      return Fail(IsFileInUseError(LastSystemError()) ? kErrFileLocked : kErrCannotDeleteBackup);
    }
    SaveStep(2);
    if (Retry([&] { return RenamePath(linkPath.c_str(), backupPath); }) != 0) {
      int code = LastSystemError();
      DeletePath(linkPath.c_str());
      file.Keep();
      return Fail(IsFileInUseError(code) ? kErrFileLocked : kErrCannotDeleteBackup);
    }
  }
  SaveStep(3);

  // 3. The new file replaces the current one in one step.
  if (Retry([&] { return file.Rename() == PlatformResult::kOk ? 0 : -1; }) != 0) {
    int code = file.LastError();
    file.Keep();
    return Fail(IsFileInUseError(code) ? kErrFileLocked : kErrCannotRename);
  }
  SaveStep(4);
  modified_ = 0;
  return 0;
}

// Writes header, extra header, offset table and data of view to file. 0, the
// extra header's result, or -11 on a short write.
int RecordDatabase::WriteFile(File* file, int view) {
  int count = data_ != nullptr ? recordCount_[view] : 0;
  const uint32_t* entries = data_ != nullptr ? ViewArray(view) : nullptr;
  // The record sizes as written: bounded by the data area, so a corrupt
  // length word never makes us write memory that is not ours.
  std::vector<uint32_t> sizes(static_cast<size_t>(count));
  int64_t total = 0;
  for (int i = 0; i < count; ++i) {
    sizes[i] = variableRecords_ ? RecordSpanSize(entries[i])
                                : static_cast<uint32_t>(variableDataStart_);
    if (!variableRecords_ && entries[i] + static_cast<int64_t>(sizes[i]) > dataUsed_) {
      sizes[i] = entries[i] < static_cast<uint32_t>(dataUsed_) ? dataUsed_ - entries[i] : 0;
    }
    total += sizes[i];
  }
  RxdbHeader header;
  // Version 1.0 names the type and takes the layout from it on reading; a
  // database that keeps another layout (read from a 1.2 file) says so in 1.2.
  bool typeLayout = fixedPartSize_ == defaultFixedPartSize_ &&
                    variableCount_ == defaultVariableCount_ &&
                    layoutWord1_ == defaultLayoutWord1_ && layoutWord2_ == defaultLayoutWord2_;
  header.version = scrambled_ ? RxdbVersion::k14
                              : (typeIndex_ != -1 && typeLayout ? RxdbVersion::k10
                                                                : RxdbVersion::k12);
  CopyText(header.typeName, sizeof header.typeName, typeName_);
  header.recordCount = count;
  header.dataSize = view == 0 ? dataUsed_ : static_cast<int32_t>(total);
  header.classWordA = classWordA_;
  header.classWordB = classWordB_;
  header.fixedPartSize = static_cast<uint16_t>(fixedPartSize_);
  header.variableCount = static_cast<uint16_t>(variableCount_);
  header.layoutWord1 = static_cast<uint16_t>(layoutWord1_);
  header.layoutWord2 = static_cast<uint16_t>(layoutWord2_);
  header.headerLength = scrambled_ ? kRxdbHeaderSize + kRxdbFlagsSize : kRxdbHeaderSize;
  std::memcpy(header.reserved, reservedWords_, sizeof header.reserved);
  uint8_t bytes[kRxdbHeaderSize + kRxdbFlagsSize] = {};
  BuildRxdbHeader(header, bytes);
  size_t headerSize = kRxdbHeaderSize;
  if (scrambled_) {
    WriteU32Le(bytes + kRxdbHeaderSize, kRxdbFlagScrambled);
    headerSize += kRxdbFlagsSize;
  }
  if (file->Write(bytes, headerSize) != headerSize) return -kErrDiskFull;
  int rc = WriteExtraHeader(file);
  if (rc != 0) return rc;

  // The marks belong to the window and never reach a file.
  uint8_t* data = data_.get();
  for (int i = 0; data != nullptr && i < recordCount_[0]; ++i) {
    uint32_t at = ViewArray(0)[i];
    if (at + 4ull <= static_cast<uint64_t>(dataUsed_)) data[at + 3] &= 0x0F;
  }
  if (variableRecords_) {
    std::vector<uint8_t> table(4 * static_cast<size_t>(count));
    uint32_t running = 0;
    for (int i = 0; i < count; ++i) {
      WriteU32Le(table.data() + 4 * i, view == 0 ? entries[i] : running);
      running += sizes[i];
    }
    if (!WriteBlock(file, table.data(), table.size(), scrambled_)) return -kErrDiskFull;
  }
  if (view == 0) {
    if (!WriteBlock(file, data, static_cast<size_t>(dataUsed_), scrambled_)) return -kErrDiskFull;
    return 0;
  }
  std::vector<uint8_t> records;
  records.reserve(static_cast<size_t>(total));
  for (int i = 0; i < count; ++i) {
    records.insert(records.end(), data + entries[i], data + entries[i] + sizes[i]);
  }
  if (!WriteBlock(file, records.data(), records.size(), scrambled_)) return -kErrDiskFull;
  return 0;
}
