// Windows side of archive.h: the mark is the file's own archive attribute,
// which the system sets on every write, copy or replacement. A file's identity
// is its volume serial number and file index.
#include <windows.h>

#include "platform/archive.h"
#include "platform/error_win32.h"

bool SystemIsArchiveSet(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
         (attributes & FILE_ATTRIBUTE_ARCHIVE) != 0;
}

int SystemClearArchive(const char* path) {
  if (!SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL)) return KeepLastError();
  return 0;
}

// Clearing cannot be made conditional on the file's state: a write between the
// moment the file was taken and the clearing is caught by looking again, and
// the attribute is set back.
int SystemClearArchiveAs(const char* path, const FileIdentity& taken) {
  if (SystemClearArchive(path) != 0) return -1;
  FileIdentity now;
  if (GetFileIdentity(path, &now) != 0 || !(now == taken)) return SystemSetArchive(path, taken);
  return 0;
}

int SystemSetArchive(const char* path, const FileIdentity&) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return KeepLastError();
  if (!SetFileAttributesA(path, attributes | FILE_ATTRIBUTE_ARCHIVE)) return KeepLastError();
  return 0;
}

// The attribute lives with the file: nothing to flush.
int SystemFlushArchiveMarks() { return 0; }

namespace {

// Opens path for nothing but its metadata, so no share mode of another holder
// stands in the way. Closes on every way out.
class MetadataHandle {
 public:
  explicit MetadataHandle(const char* path)
      : h_(CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)) {}
  ~MetadataHandle() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  MetadataHandle(const MetadataHandle&) = delete;
  MetadataHandle& operator=(const MetadataHandle&) = delete;
  bool Identity(BY_HANDLE_FILE_INFORMATION* info) const {
    return h_ != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h_, info);
  }

 private:
  HANDLE h_;
};

}  // namespace

bool IsSameFile(const char* a, const char* b) {
  BY_HANDLE_FILE_INFORMATION ia, ib;
  if (!MetadataHandle(a).Identity(&ia) || !MetadataHandle(b).Identity(&ib)) return false;
  return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}
