// Outputs put in place whole; see pending_file.h.
#include "platform/pending_file.h"

#include <atomic>
#include <cctype>
#include <cstring>

#include "platform/durable.h"
#include "platform/file_identity.h"
#include "platform/file_replace.h"
#include "platform/process.h"

namespace {

constexpr size_t kEntryLimit = 255;  // bytes of one entry name
#ifdef _WIN32
constexpr size_t kPathLimit = 259;  // characters of a path the ANSI calls take
#endif
constexpr char kSuffix[] = ".tmp";

// Numbers this process's temporary files, so two at once for one target get different names; the
// process id in the name keeps processes apart.
std::atomic<unsigned> g_serial{0};

}  // namespace

std::string TemporaryPathFor(const char* target) {
  const char* name = nullptr;
  // Room for the folder part, or "." for a bare name, with its NUL; only name, a pointer into
  // target, is used here.
  std::string folder(std::strlen(target) + 2, '\0');
  SplitFolderAndName(target, folder.data(), folder.size(), &name);
  std::string head(target, static_cast<size_t>(name - target));  // folder with its separator
  std::string tail = "." + std::to_string(CurrentProcessId()) + "-" +
                     std::to_string(g_serial.fetch_add(1)) + kSuffix;
  // The 1 is the leading dot. Process 123 and serial 0 give the tail ".123-0.tmp" (10 bytes), so
  // room is 244 and the entry is at most 255 bytes.
  size_t room = kEntryLimit - 1 - tail.size();
#ifdef _WIN32
  // When the folder and tail alone reach 259 characters, room is 0 and the entry keeps only the
  // dot and the tail.
  if (head.size() + 1 + tail.size() < kPathLimit) {
    size_t pathRoom = kPathLimit - head.size() - 1 - tail.size();
    if (pathRoom < room) room = pathRoom;
  } else {
    room = 0;
  }
#endif
  std::string kept(name);
  if (kept.size() > room) kept.resize(room);
  return head + "." + kept + tail;
}

bool IsPendingFileName(const char* name) {
  size_t n = std::strlen(name);
  size_t suffix = sizeof kSuffix - 1;
  // The 9-byte minimum refuses ".1-2.tmp", where one dot would have to serve as both the leading
  // dot and the separator.
  if (n < 1 + suffix + 4 || name[0] != '.' || std::strcmp(name + n - suffix, kSuffix) != 0)
    return false;
  // ".<name>.<digits>-<digits>.tmp"
  size_t i = n - suffix;
  size_t digits = 0;
  while (i > 0 && std::isdigit(static_cast<unsigned char>(name[i - 1]))) --i, ++digits;
  // ".a.1-.tmp" ends here: there are no serial digits before ".tmp".
  if (digits == 0 || i == 0 || name[i - 1] != '-') return false;
  --i;
  digits = 0;
  while (i > 0 && std::isdigit(static_cast<unsigned char>(name[i - 1]))) --i, ++digits;
  // ".a.-1.tmp" ends here: there are no process-id digits before the '-'.
  return digits > 0 && i > 0 && name[i - 1] == '.';
}

PendingFile::~PendingFile() { Abandon(); }

PlatformResult PendingFile::Create(const char* target, bool text, bool readable) {
  // A reused object first deletes any temporary file it still holds.
  Abandon();
  target_ = target;
  if (IsNonFileEntry(target)) {
    error_ = 0;
    return PlatformResult::kNotAFile;
  }
  temporary_ = TemporaryPathFor(target);
  if (file_.Open(temporary_.c_str(), readable ? FileMode::kCreateRW : FileMode::kWrite, text,
                 FileShare::kRead) != 0) {
    error_ = file_.LastError();
    // With no temporary path, a later Seal() or Commit() fails and Abandon() deletes nothing.
    temporary_.clear();
    return PlatformResult::kFailed;
  }
  error_ = 0;
  return PlatformResult::kOk;
}

PlatformResult PendingFile::Seal() {
  if (temporary_.empty()) return PlatformResult::kFailed;
  if (sealed_) return PlatformResult::kOk;
  bool failed = file_.HadError();
  if (failed) error_ = file_.LastError();
  // Flushed through the handle the file was written with: opening it again by
  // name could meet a scanner that holds it without sharing.
  if (!failed && file_.Sync() != 0) {
    error_ = file_.LastError();
    failed = true;
  }
  if (file_.Close() != 0 && !failed) {
    error_ = file_.LastError();
    failed = true;
  }
  if (failed) {
    // A failure that left no code of its own takes the system's last one.
    if (error_ == 0) error_ = LastSystemError();
    int code = error_;
    Abandon();
    error_ = code;
    return PlatformResult::kFailed;
  }
  sealed_ = true;
  return PlatformResult::kOk;
}

PlatformResult PendingFile::Rename(const char* backup) {
  if (!sealed_ || temporary_.empty()) return PlatformResult::kFailed;
  int rc = backup == nullptr ? ReplaceWithFlushed(temporary_.c_str(), target_.c_str())
                             : ReplaceKeepingBackup(temporary_.c_str(), target_.c_str(), backup);
  if (rc != 0) {
    error_ = LastSystemError();
    return PlatformResult::kFailed;
  }
  // Cleared so that the destructor's Abandon() no longer deletes the file now at the target.
  temporary_.clear();
  sealed_ = false;
  return PlatformResult::kOk;
}

void PendingFile::Keep() {
  // An unsealed file stays held, so Abandon() still deletes it.
  if (!sealed_) return;
  temporary_.clear();
  sealed_ = false;
}

PlatformResult PendingFile::Place(const char* backup) {
  if (Seal() != PlatformResult::kOk) return PlatformResult::kFailed;
  // Unlike Rename() alone, a failure here deletes the sealed file.
  if (Rename(backup) != PlatformResult::kOk) {
    int code = error_;
    Abandon();
    error_ = code;
    return PlatformResult::kFailed;
  }
  return PlatformResult::kOk;
}

PlatformResult PendingFile::Commit() { return Place(nullptr); }

PlatformResult PendingFile::CommitKeepingBackup(const char* backup) { return Place(backup); }

void PendingFile::Abandon() {
  file_.Close();
  if (!temporary_.empty()) DeletePath(temporary_.c_str());
  temporary_.clear();
  sealed_ = false;
}
