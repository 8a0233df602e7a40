// The system's archive mark: the archive attribute where files have one and
// the mark store (marks_store.h) where they have none or it cannot be cleared.
#include "layerforge/archive_mark.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "common/path.h"
#include "layerforge/marks_store.h"
#include "platform/archive_attribute.h"
#include "platform/durable.h"
#include "platform/file.h"
#include "platform/file_lock.h"
#include "platform/home.h"
#include "platform/pending_file.h"
#include "platform/ui_hooks.h"

bool IsArchiveSet(const char* path) { return SystemIsArchiveSet(path); }

int ClearArchive(const char* path) { return SystemClearArchive(path); }

int ClearArchiveAs(const char* path, const FileIdentity& taken) {
  return SystemClearArchiveAs(path, taken);
}

int SetArchive(const char* path, const FileIdentity& taken) { return SystemSetArchive(path, taken); }

int FlushArchiveMarks() { return SystemFlushArchiveMarks(); }

// The mark store behind the calls above, the same on every system: per file
// identity the size and time it had when taken, in the state file
// "Layerforge.marks" of the home folder, with the lock file
// "Layerforge.marks.lock" beside it. Linux keeps every mark there; Windows
// only those of files whose archive attribute cannot be cleared (a read-only
// share or medium, a file the user may read but not change, and always under
// Wine, which keeps the attribute set). There such a file counts as new only
// while the attribute is set and the store has no mark of that size and time,
// so it converts once, and again only when it is rewritten; the store is read
// only while files with the attribute set are looked at, and where every
// clearing works it is never created.
//
// A file index of 0 (some Windows file systems and Wine give no index) cannot
// tell files apart; the store then keys the file by a hash of its full name.
namespace {

constexpr char kStateName[] = "Layerforge.marks";

// FNV-1a over the full path with ASCII letters folded, never 0.
uint64_t NameKey(const char* path) {
  char full[kPathSize * 2];
  const char* name = FullPathName(path, full, sizeof full) ? full : path;
  uint64_t hash = 14695981039346656037ull;
  for (const char* p = name; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    if (c == '/') c = '\\';
    hash = (hash ^ c) * 1099511628211ull;
  }
  return hash != 0 ? hash : 1;
}

// The identity the store keys path by.
FileIdentity Keyed(const char* path, FileIdentity id) {
  if (id.fileId == 0) id.fileId = NameKey(path);
  return id;
}

// The state file over the platform's files: identity, whole reads, appends,
// a replacement through PendingFile, a flush to the disk and a file lock.
class StateFileSystem : public MarkFileSystem {
 public:
  void SetStatePath(const std::string& path) { statePath_ = path; }

  bool Identify(const char* path, FileIdentity* out) override {
    if (GetFileIdentity(path, out) != 0) return false;
    *out = Keyed(path, *out);
    return true;
  }

  bool StateIdentity(FileIdentity* out) override { return GetFileIdentity(statePath_.c_str(), out) == 0; }

  bool ReadState(std::string* text) override {
    text->clear();
    FileBytes bytes;
    if (ReadWholeFile(statePath_.c_str(), &bytes) != 0) return false;
    if (bytes.size > 0) text->assign(reinterpret_cast<const char*>(bytes.data), bytes.size);
    return true;
  }

  // A failed append may leave part of the text; the store starts its next
  // append with a line feed, so the part never joins a whole line.
  int AppendState(const std::string& text) override {
    File file;
    if (file.Open(statePath_.c_str(), FileMode::kAppend, false) != 0) return -1;
    bool ok = file.Write(text.data(), text.size()) == text.size();
    if (file.Close() != 0) ok = false;
    return ok ? 0 : -1;
  }

  int WriteState(const std::string& text) override {
    PendingFile pending;
    if (pending.Create(statePath_.c_str(), false) != PlatformResult::kOk) return -1;
    if (pending.file().Write(text.data(), text.size()) != text.size()) return -1;  // abandoned
    return pending.Commit() == PlatformResult::kOk ? 0 : -1;
  }

  int SyncState() override { return FlushFileToDisk(statePath_.c_str()); }

  int LockState() override {
    std::string lockPath = statePath_ + ".lock";
    return lock_.Lock(lockPath.c_str());
  }

  void UnlockState() override { lock_.Unlock(); }

 private:
  std::string statePath_;
  FileLock lock_;
};

std::mutex g_mutex;
StateFileSystem g_fs;
MarkStore g_store(&g_fs);
std::string g_home;
bool g_used = false;                            // a mark was stored in this run
std::set<std::pair<uint64_t, uint64_t>> g_told;  // files already told of

std::string StatePathIn(const std::string& home) { return home + PathSeparator() + kStateName; }

// Points the store at the home folder's state file; a new home starts a new
// store. Called with g_mutex held.
MarkStore& StoreForHome() {
  std::string home = HomeFolder();
  if (home != g_home) {
    g_home = home;
    g_fs.SetStatePath(StatePathIn(home));
    g_store = MarkStore(&g_fs);
  }
  return g_store;
}

// Marks the file in the store. Where the store stands in for an attribute
// that cannot be cleared, it says so once per file and run (outside the lock:
// the notice goes to the log).
int MarkInStore(const char* path, const FileIdentity& taken) {
  FileIdentity keyed = Keyed(path, taken);
  char text[kPathSize * 2 + 100] = "";
  int result;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_used = true;
    result = StoreForHome().Set(path, keyed);
    if (SystemHasArchiveAttribute() && g_told.insert(KeyOf(keyed)).second) {
      std::snprintf(text, sizeof text, "%s: The archive attribute cannot be cleared; %s keeps the mark", path,
                    StatePathIn(g_home).c_str());
    }
  }
  if (text[0] != '\0') Notice(text);
  return result;
}

}  // namespace

bool SystemIsArchiveSet(const char* path) {
  bool attribute = SystemHasArchiveAttribute();
  if (attribute && !ArchiveAttributeSet(path)) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  // Without a state file no file has been marked there: nothing to read.
  if (attribute && !g_used && !PathExists(StatePathIn(HomeFolder()).c_str())) return true;
  return StoreForHome().IsNew(path);
}

int SystemClearArchive(const char* path) {
  FileIdentity now;
  if (GetFileIdentity(path, &now) != 0) return -1;
  return SystemClearArchiveAs(path, now);
}

// Clearing the attribute cannot be made conditional on the file's state: a
// write between the moment the file was taken and the clearing is caught by
// looking again, and the attribute is set back.
int SystemClearArchiveAs(const char* path, const FileIdentity& taken) {
  if (!ClearArchiveAttribute(path)) return MarkInStore(path, taken);
  FileIdentity now;
  if (GetFileIdentity(path, &now) != 0 || !(now == taken)) return SystemSetArchive(path, taken);
  return 0;
}

int SystemSetArchive(const char* path, const FileIdentity& taken) {
  int forgotten = 0;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!SystemHasArchiveAttribute() || g_used) forgotten = StoreForHome().Forget(path, Keyed(path, taken));
  }
  return SystemHasArchiveAttribute() ? SetArchiveAttribute(path) : forgotten;
}

int SystemFlushArchiveMarks() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return !SystemHasArchiveAttribute() || g_used ? StoreForHome().Flush() : 0;
}
