// Windows side of file_identity.h: the volume serial number, file index, size
// and last write time of GetFileInformationByHandle, read through a handle
// opened for metadata only (no share mode of another holder stands in the way),
// without following a reparse point.
#include <windows.h>

#include <string.h>

#include "platform/error_win32.h"
#include "platform/file_identity.h"

// Access 0 reads only metadata. FILE_FLAG_BACKUP_SEMANTICS lets a folder open so it can be
// rejected below instead of failing to open, and FILE_FLAG_OPEN_REPARSE_POINT examines a link
// itself.
int GetFileIdentity(const char* path, FileIdentity* out) {
  HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return KeepLastError();
  BY_HANDLE_FILE_INFORMATION info;
  BOOL ok = GetFileInformationByHandle(h, &info);
  // Pipes and character devices report a type other than FILE_TYPE_DISK and are rejected below.
  DWORD type = GetFileType(h);
  // The failure is recorded before CloseHandle can overwrite the thread's last error.
  if (!ok) KeepLastError();
  CloseHandle(h);
  if (!ok) return -1;
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
      type != FILE_TYPE_DISK) {
    // Folders, links and non-disk handles all report ERROR_INVALID_FUNCTION.
    return KeepSystemError(ERROR_INVALID_FUNCTION);
  }
  out->device = info.dwVolumeSerialNumber;
  // The two 32-bit halves join into one id: high 1 and low 2 give 4294967298.
  out->fileId = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  out->size = static_cast<long long>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) |
                                     info.nFileSizeLow);
  // The value is kept as raw 100 ns ticks since 1601. FileModifiedNanoseconds converts it.
  out->modified = static_cast<long long>(
      (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
      info.ftLastWriteTime.dwLowDateTime);
  return 0;
}

long long FileModifiedNanoseconds(const FileIdentity& identity) {
  constexpr long long kTicksTo1970 = 116444736000000000LL;  // 100 ns ticks from 1601
  // A value equal to kTicksTo1970 gives 0. One tick more gives 100 ns.
  return (identity.modified - kTicksTo1970) * 100;
}

bool SameEntryName(const char* a, const char* b) { return _stricmp(a, b) == 0; }

// Without FILE_FLAG_OPEN_REPARSE_POINT, a link is followed to its target.
int GetFollowedId(const char* path, uint64_t* device, uint64_t* fileId) {
  HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return KeepLastError();
  BY_HANDLE_FILE_INFORMATION info;
  BOOL ok = GetFileInformationByHandle(h, &info);
  if (!ok) KeepLastError();
  CloseHandle(h);
  if (!ok) return -1;
  *device = info.dwVolumeSerialNumber;
  *fileId = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return 0;
}

bool IsNonFileEntry(const char* path) {
  HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // A missing or unopenable path counts as "not a non-file", so the result is false.
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  // GetFileInformationByHandle is called only when the handle is a disk file. The folder attribute
  // then tells a folder from a file.
  bool file = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
              (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  CloseHandle(h);
  return !file;
}
