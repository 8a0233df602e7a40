// Windows side of archive.h: the mark is the file's own archive attribute,
// which the system sets on every write, copy or replacement. A file's identity
// is its volume serial number and file index.
//
// Where the attribute cannot be cleared (a read-only share or medium, a file
// the user may read but not change, and always under Wine, which keeps the
// attribute set), the file is marked as on Linux: the mark store of
// archive_marks.h, in "Layerforge.marks" of the home folder, keeps its identity,
// size and time, and the file counts as new only while the attribute is set and
// the store has no mark of that size and time. So such a file converts once, and
// again only when it is rewritten. The store is read only while files with the
// attribute set are looked at; where every clearing works it is never created.
//
// A file index of 0 (some file systems and Wine give no index) cannot tell
// files apart; the store then keys the file by a hash of its full name instead.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "platform/archive.h"
#include "platform/archive_marks.h"
#include "platform/durable.h"
#include "platform/error_win32.h"
#include "platform/file.h"
#include "platform/file_lock.h"
#include "platform/home.h"
#include "platform/ui_hooks.h"

namespace {

constexpr char kStateName[] = "Layerforge.marks";

// FNV-1a over the full path with ASCII letters folded, never 0.
uint64_t NameKey(const char* path) {
  char full[MAX_PATH * 2];
  DWORD n = GetFullPathNameA(path, sizeof full, full, nullptr);
  const char* name = n > 0 && n < sizeof full ? full : path;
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

class Win32MarkFileSystem : public MarkFileSystem {
 public:
  void SetStatePath(const std::string& path) { statePath_ = path; }

  bool Identify(const char* path, FileIdentity* out) override {
    if (GetFileIdentity(path, out) != 0) return false;
    *out = Keyed(path, *out);
    return true;
  }

  bool StateIdentity(FileIdentity* out) override {
    return GetFileIdentity(statePath_.c_str(), out) == 0;
  }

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
    char temp[MAX_PATH + 32];
    int n = std::snprintf(temp, sizeof temp, "%s.%lu.tmp", statePath_.c_str(),
                          static_cast<unsigned long>(GetCurrentProcessId()));
    if (n < 0 || n >= static_cast<int>(sizeof temp)) return -1;
    File file;
    if (file.Open(temp, FileMode::kWrite, false) != 0) return -1;
    bool ok = file.Write(text.data(), text.size()) == text.size();
    if (file.Close() != 0) ok = false;
    if (ok && ReplaceWithFlushed(temp, statePath_.c_str()) != 0) ok = false;
    if (!ok) {
      DeletePath(temp);
      return -1;
    }
    return 0;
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
Win32MarkFileSystem g_fs;
MarkStore g_store(&g_fs);
std::string g_home;
bool g_used = false;                            // a mark was stored in this run
std::set<std::pair<uint64_t, uint64_t>> g_told;  // files already told of

// Points the store at the home folder's state file; a new home starts a new
// store. Called with g_mutex held.
MarkStore& StoreForHome() {
  std::string home = HomeFolder();
  if (home != g_home) {
    g_home = home;
    g_fs.SetStatePath(home + "\\" + kStateName);
    g_store = MarkStore(&g_fs);
  }
  return g_store;
}

bool AttributeSet(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
         (attributes & FILE_ATTRIBUTE_ARCHIVE) != 0;
}

// Clears the attribute; true when it then reads as clear.
bool ClearAttribute(const char* path) {
  if (!SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL)) {
    KeepLastError();
    return false;
  }
  return !AttributeSet(path);
}

// Marks the file in the store instead of its attribute, and says so once per
// file and run (outside the lock: the notice goes to the log).
int MarkInStore(const char* path, const FileIdentity& taken) {
  FileIdentity keyed = Keyed(path, taken);
  char text[MAX_PATH * 2 + 100] = "";
  int result;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_used = true;
    result = StoreForHome().Set(path, keyed);
    if (g_told.insert(KeyOf(keyed)).second) {
      std::snprintf(text, sizeof text,
                    "%s: The archive attribute cannot be cleared; %s\\%s keeps the mark", path,
                    g_home.c_str(), kStateName);
    }
  }
  if (text[0] != '\0') Notice(text);
  return result;
}

}  // namespace

bool SystemIsArchiveSet(const char* path) {
  if (!AttributeSet(path)) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  // Without a state file no file has been marked there: nothing to read.
  if (!g_used && !PathExists((std::string(HomeFolder()) + "\\" + kStateName).c_str())) return true;
  return StoreForHome().IsNew(path);
}

int SystemClearArchive(const char* path) {
  FileIdentity now;
  if (GetFileIdentity(path, &now) != 0) return -1;
  return SystemClearArchiveAs(path, now);
}

// Clearing cannot be made conditional on the file's state: a write between the
// moment the file was taken and the clearing is caught by looking again, and
// the attribute is set back.
int SystemClearArchiveAs(const char* path, const FileIdentity& taken) {
  if (!ClearAttribute(path)) return MarkInStore(path, taken);
  FileIdentity now;
  if (GetFileIdentity(path, &now) != 0 || !(now == taken)) return SystemSetArchive(path, taken);
  return 0;
}

int SystemSetArchive(const char* path, const FileIdentity& taken) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_used) StoreForHome().Forget(path, Keyed(path, taken));
  }
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return KeepLastError();
  if (!SetFileAttributesA(path, attributes | FILE_ATTRIBUTE_ARCHIVE)) return KeepLastError();
  return 0;
}

int SystemFlushArchiveMarks() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_used ? StoreForHome().Flush() : 0;
}
