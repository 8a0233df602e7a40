// Windows side of file.h. Streams are the C runtime's, opened with _fsopen so
// that the share mode reaches the system; text mode is the runtime's own (CR LF
// on disk, one newline in memory). Paths go to the ANSI API as they are: texts
// are in the system's code page.
#include "platform/file.h"

#include <windows.h>

#include <errno.h>
#include <io.h>
#include <share.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/error_win32.h"

namespace {

FILE* Stream(void* h) { return static_cast<FILE*>(h); }

// The last Windows error code for this thread, as read by LastSystemError.
thread_local unsigned long g_lastError = 0;

// Runtime errno values are mapped to Windows codes, so callers see one code space. EACCES becomes
// ERROR_ACCESS_DENIED, and anything unlisted becomes ERROR_GEN_FAILURE.
unsigned long ErrnoToSystemError(int e) {
  switch (e) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case EACCES: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC: return ERROR_DISK_FULL;
    case EMFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return ERROR_GEN_FAILURE;
  }
}

// The mode string of _fsopen. 't' and 'b' are explicit so that the global
// default (_fmode) does not matter.
const char* ModeText(FileMode mode, bool text) {
  switch (mode) {
    case FileMode::kRead: return text ? "rt" : "rb";
    case FileMode::kWrite: return text ? "wt" : "wb";
    case FileMode::kAppend: return text ? "at" : "ab";
    case FileMode::kReadWrite: return text ? "r+t" : "r+b";
    case FileMode::kCreateRW: return text ? "w+t" : "w+b";
  }
  return "rb";
}

// kNone refuses other opens for reading and writing. kRead lets others read but not write.
// kReadWrite refuses nothing.
int ShareFlag(FileShare share) {
  switch (share) {
    case FileShare::kNone: return _SH_DENYRW;
    case FileShare::kRead: return _SH_DENYWR;
    case FileShare::kReadWrite: return _SH_DENYNO;
  }
  return _SH_DENYNO;
}

}  // namespace

// The code is kept both thread-locally and as the system's last error. The function returns -1 so
// callers can write "return KeepSystemError(code)".
int KeepSystemError(unsigned long code) {
  g_lastError = code;
  SetLastError(code);
  return -1;
}

int KeepLastError() { return KeepSystemError(GetLastError()); }

// The Windows code is preferred. When the runtime failed without setting one, the errno value is
// mapped instead. Callers clear the last error first, so an older code is not picked up.
int KeepRuntimeError() {
  unsigned long code = GetLastError();
  return KeepSystemError(code != ERROR_SUCCESS ? code : ErrnoToSystemError(errno));
}

File::~File() { Close(); }

File::File(File&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), text_(other.text_), error_(other.error_) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, nullptr);
    text_ = other.text_;
    error_ = other.error_;
  }
  return *this;
}

int File::Open(const char* path, FileMode mode, bool text, FileShare share) {
  Close();
  // Both error sources are cleared, so KeepRuntimeError reports only what this _fsopen set.
  SetLastError(ERROR_SUCCESS);
  errno = 0;
  FILE* f = _fsopen(path, ModeText(mode, text), ShareFlag(share));
  if (f == nullptr) {
    KeepRuntimeError();
    // error_ copies the code KeepRuntimeError just chose.
    error_ = LastSystemError();
    return -1;
  }
  handle_ = f;
  text_ = text;
  error_ = 0;
  return 0;
}

long long File::Read(void* buffer, size_t n) {
  if (handle_ == nullptr) return -1;
  FILE* f = Stream(handle_);
  SetLastError(ERROR_SUCCESS);
  // In text mode the runtime collapses CR LF as it reads, so no loop is needed as on POSIX.
  size_t got = std::fread(buffer, 1, n, f);
  if (got < n && std::ferror(f)) {
    KeepRuntimeError();
    error_ = LastSystemError();
    return got > 0 ? static_cast<long long>(got) : -1;
  }
  return static_cast<long long>(got);
}

bool File::ReadLine(char* buffer, size_t capacity) {
  if (handle_ == nullptr || capacity == 0) return false;
  FILE* f = Stream(handle_);
  // fgets takes an int count, so a larger capacity is clamped to INT_MAX.
  int limit = capacity > INT_MAX ? INT_MAX : static_cast<int>(capacity);
  SetLastError(ERROR_SUCCESS);
  // fgets returns null on end of file with nothing read. The buffer is then made empty and false
  // is returned. On success it keeps the newline and stores at most capacity - 1 characters.
  if (std::fgets(buffer, limit, f) == nullptr) {
    buffer[0] = '\0';
    if (std::ferror(f)) {
      KeepRuntimeError();
      error_ = LastSystemError();
    }
    return false;
  }
  return true;
}

size_t File::Write(const void* data, size_t n) {
  if (handle_ == nullptr) return 0;
  SetLastError(ERROR_SUCCESS);
  size_t put = std::fwrite(data, 1, n, Stream(handle_));
  if (put < n) {
    KeepRuntimeError();
    error_ = LastSystemError();
  }
  return put;
}

int File::Printf(const char* format, ...) {
  if (handle_ == nullptr) return -1;
  va_list args;
  va_start(args, format);
  SetLastError(ERROR_SUCCESS);
  int r = std::vfprintf(Stream(handle_), format, args);
  va_end(args);
  if (r < 0) {
    KeepRuntimeError();
    error_ = LastSystemError();
  }
  return r;
}

int File::Seek(long long offset, int whence) {
  if (handle_ == nullptr) return -1;
  // This is the same whence mapping as on POSIX: 0 from the start, 1 from the current place,
  // anything else from the end.
  int w = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : SEEK_END;
  SetLastError(ERROR_SUCCESS);
  if (_fseeki64(Stream(handle_), offset, w) != 0) {
    KeepRuntimeError();
    error_ = LastSystemError();
    return -1;
  }
  return 0;
}

long long File::Tell() {
  if (handle_ == nullptr) return -1;
  // -1 from _ftelli64 on failure is returned as it is, without being recorded.
  return _ftelli64(Stream(handle_));
}

long long File::Size() {
  if (handle_ == nullptr) return -1;
  // A seek to where the stream stands writes out what is buffered for
  // writing and keeps the place of a read; fflush on a stream being read
  // would throw away its buffer and skip those bytes.
  FILE* f = Stream(handle_);
  long long at = _ftelli64(f);
  if (at >= 0) _fseeki64(f, at, SEEK_SET);
  // The length comes from the descriptor, so it is the size on disk whatever the text mode is.
  return _filelengthi64(_fileno(f));
}

int File::Sync() {
  if (handle_ == nullptr) return -1;
  SetLastError(ERROR_SUCCESS);
  // fflush passes the runtime's buffer to the system; _commit then writes the system's buffers to
  // disk.
  if (std::fflush(Stream(handle_)) != 0 || _commit(_fileno(Stream(handle_))) != 0) {
    KeepRuntimeError();
    error_ = LastSystemError();
    return -1;
  }
  return 0;
}

bool File::HadError() const { return handle_ != nullptr && std::ferror(Stream(handle_)) != 0; }

int File::Close() {
  if (handle_ == nullptr) return 0;
  SetLastError(ERROR_SUCCESS);
  int r = std::fclose(Stream(handle_));
  // The handle is cleared even when fclose fails, so it is never closed twice.
  handle_ = nullptr;
  if (r != 0) {
    KeepRuntimeError();
    error_ = LastSystemError();
    return -1;
  }
  return 0;
}

bool IsFileInUseError(int code) {
  return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
}

bool IsPermanentFileError(int code) {
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ||
         code == ERROR_INVALID_NAME || code == ERROR_DIRECTORY;
}

int DeletePath(const char* path) {
  if (!DeleteFileA(path)) return KeepLastError();
  return 0;
}

int RenamePath(const char* from, const char* to) {
  // MOVEFILE_REPLACE_EXISTING lets the rename replace an existing target, as rename does on POSIX.
  if (!MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING)) return KeepLastError();
  return 0;
}

int LinkOrCopyPath(const char* existing, const char* link) {
  // CreateHardLinkA takes the new name first and the existing file second.
  if (CreateHardLinkA(link, existing, nullptr)) return 0;
  DWORD code = GetLastError();
  // Volumes without hard links (FAT, some network shares) get a flushed copy.
  if (code != ERROR_INVALID_FUNCTION && code != ERROR_NOT_SUPPORTED &&
      code != ERROR_TOO_MANY_LINKS && code != ERROR_NOT_SAME_DEVICE) {
    return KeepSystemError(code);
  }
  // TRUE makes CopyFileA fail when link already exists, so no file is overwritten.
  if (!CopyFileA(existing, link, TRUE)) return KeepLastError();
  // The copy is reopened only to flush it. Share mode 0 keeps others out while it is flushed.
  HANDLE copy = CreateFileA(link, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (copy == INVALID_HANDLE_VALUE || !FlushFileBuffers(copy)) {
    // The code is read before CloseHandle and DeleteFileA can change the last error.
    code = GetLastError();
    if (copy != INVALID_HANDLE_VALUE) CloseHandle(copy);
    // The unflushed copy is removed, so a failure leaves no name behind.
    DeleteFileA(link);
    return KeepSystemError(code);
  }
  CloseHandle(copy);
  return 0;
}

bool PathExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

bool IsDirectoryPath(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

long long PathSize(const char* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return KeepLastError();
  // The two 32-bit halves give the 64-bit size.
  return static_cast<long long>((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) |
                                data.nFileSizeLow);
}

int MakeFolder(const char* path) {
  if (CreateDirectoryA(path, nullptr)) return 0;
  DWORD code = GetLastError();
  // An existing folder counts as success. An existing file under that name fails with the original
  // code.
  if (code == ERROR_ALREADY_EXISTS && IsDirectoryPath(path)) return 0;
  return KeepSystemError(code);
}

int LastSystemError() { return static_cast<int>(g_lastError); }

const char* SystemErrorText(int code, char* buffer, size_t capacity) {
  if (capacity == 0) return buffer;
  char* text = nullptr;
  // The system allocates text, which is freed below with LocalFree.
  DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, static_cast<DWORD>(code), 0,
                           reinterpret_cast<char*>(&text), 0, nullptr);
  if (n == 0 || text == nullptr) {
    // With no system text, the number itself is shown, for example "Error 5".
    std::snprintf(buffer, capacity, "Error %d", code);
    return buffer;
  }
  while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ')) --n;
  // %.*s copies only the n kept characters and truncates to capacity.
  std::snprintf(buffer, capacity, "%.*s", static_cast<int>(n), text);
  LocalFree(text);
  return buffer;
}

FileBytes::~FileBytes() { std::free(data); }

int ReadWholeFile(const char* path, FileBytes* out) {
  File f;
  if (f.Open(path, FileMode::kRead, false) != 0) return -1;
  long long size = f.Size();
  if (size < 0) return -1;
  std::free(out->data);
  // An empty file still gets one byte, so data is non-null whenever this returns 0.
  out->data = static_cast<uint8_t*>(std::malloc(size > 0 ? static_cast<size_t>(size) : 1));
  out->size = 0;
  if (out->data == nullptr) return KeepSystemError(ERROR_NOT_ENOUGH_MEMORY);
  long long got = size > 0 ? f.Read(out->data, static_cast<size_t>(size)) : 0;
  // A read failure leaves size at 0 with data still allocated.
  if (got < 0) return -1;
  out->size = static_cast<size_t>(got);
  return 0;
}
