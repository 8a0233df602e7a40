// POSIX side of file.h. Streams are the C runtime's; text mode collapses CR LF
// on reading so that files written by Windows programs read as they do there.
#include "platform/file.h"
#include "platform/error_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {
// handle_ is a void*; on this side it always holds a C runtime FILE*.
FILE* Stream(void* h) { return static_cast<FILE*>(h); }
// The last failure code for this thread, as returned by LastSystemError. Each File also keeps its
// own in error_.
thread_local int g_lastError = 0;
}  // namespace

File::~File() { Close(); }

// The source is left with a null handle, so its destructor and Close do nothing.
File::File(File&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), text_(other.text_), error_(other.error_) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    // The open stream is closed before another is taken. The self-move check keeps this from
    // closing the stream being kept.
    Close();
    handle_ = std::exchange(other.handle_, nullptr);
    text_ = other.text_;
    error_ = other.error_;
  }
  return *this;
}

// The share mode has no effect here. Text is not part of the fopen mode; Read and ReadLine do the
// CR LF translation themselves.
int File::Open(const char* path, FileMode mode, bool text, FileShare /*share*/) {
  Close();
  const char* how = "rb";
  switch (mode) {
    case FileMode::kRead: how = "rb"; break;
    case FileMode::kWrite: how = "wb"; break;
    case FileMode::kAppend: how = "ab"; break;
    case FileMode::kReadWrite: how = "r+b"; break;
    case FileMode::kCreateRW: how = "w+b"; break;
  }
  FILE* f = std::fopen(path, how);
  if (f == nullptr) {
    error_ = g_lastError = errno;
    return -1;
  }
  // A folder opens for reading on Linux; treat it as the failure it is elsewhere.
  struct stat st;
  // The check uses the stream just opened, so it describes the same entry fopen opened.
  if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(f);
    error_ = g_lastError = EISDIR;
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
  if (!text_) {
    size_t got = std::fread(buffer, 1, n, f);
    // On a read error, the bytes already read are still returned. -1 comes only when nothing was
    // read.
    if (got < n && std::ferror(f)) {
      error_ = errno;
      return got > 0 ? static_cast<long long>(got) : -1;
    }
    return static_cast<long long>(got);
  }
  auto* out = static_cast<unsigned char*>(buffer);
  size_t stored = 0;
  while (stored < n) {
    int c = std::getc(f);
    if (c == EOF) break;
    // CR LF becomes one LF. A CR followed by another byte is kept, and that byte is pushed back to
    // be read next. A CR at end of file is kept. "b\rc" stays three bytes.
    if (c == '\r') {
      int next = std::getc(f);
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        std::ungetc(next, f);
      }
    }
    out[stored++] = static_cast<unsigned char>(c);
  }
  // A read error is reported only when nothing was stored; otherwise the partial text is returned
  // and the error shows on the next call.
  if (stored == 0 && std::ferror(f)) {
    error_ = errno;
    return -1;
  }
  return static_cast<long long>(stored);
}

bool File::ReadLine(char* buffer, size_t capacity) {
  if (handle_ == nullptr || capacity == 0) return false;
  FILE* f = Stream(handle_);
  size_t stored = 0;
  // One byte is left for the terminator: capacity 8 stores at most 7 characters.
  while (stored + 1 < capacity) {
    int c = getc_unlocked(f);
    if (c == EOF) break;
    // CR LF is collapsed only in text mode. Binary lines keep the CR.
    if (c == '\r' && text_) {
      int next = getc_unlocked(f);
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        std::ungetc(next, f);
      }
    }
    buffer[stored++] = static_cast<char>(c);
    // The newline stays in the buffer, so a caller can tell a whole line from one cut at capacity.
    if (c == '\n') break;
  }
  buffer[stored] = '\0';
  if (stored == 0 && std::ferror(f)) error_ = errno;
  // False only when nothing was read. A last line without a newline still returns true.
  return stored > 0;
}

size_t File::Write(const void* data, size_t n) {
  if (handle_ == nullptr) return 0;
  size_t put = std::fwrite(data, 1, n, Stream(handle_));
  if (put < n) error_ = g_lastError = errno;
  return put;
}

int File::Printf(const char* format, ...) {
  if (handle_ == nullptr) return -1;
  va_list args;
  va_start(args, format);
  int r = std::vfprintf(Stream(handle_), format, args);
  va_end(args);
  if (r < 0) error_ = g_lastError = errno;
  return r;
}

int File::Seek(long long offset, int whence) {
  if (handle_ == nullptr) return -1;
  // 0 means from the start and 1 from the current place. Any other value counts from the end.
  int w = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : SEEK_END;
  if (fseeko(Stream(handle_), static_cast<off_t>(offset), w) != 0) {
    error_ = g_lastError = errno;
    return -1;
  }
  return 0;
}

long long File::Tell() {
  if (handle_ == nullptr) return -1;
  // A failure of ftello returns -1 without being recorded.
  return static_cast<long long>(ftello(Stream(handle_)));
}

long long File::Size() {
  if (handle_ == nullptr) return -1;
  struct stat st;
  // Flushing first makes bytes buffered for writing count in st_size. The test checks that a
  // stream being read keeps its place.
  std::fflush(Stream(handle_));
  if (fstat(fileno(Stream(handle_)), &st) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

int File::Sync() {
  if (handle_ == nullptr) return -1;
  // fflush hands the buffer to the system; fsync then asks it to reach the device.
  if (std::fflush(Stream(handle_)) != 0 || fsync(fileno(Stream(handle_))) != 0) {
    error_ = g_lastError = errno;
    return -1;
  }
  return 0;
}

// ferror is sticky, so this reports any failure since the stream was opened or cleared.
bool File::HadError() const { return handle_ != nullptr && std::ferror(Stream(handle_)) != 0; }

int File::Close() {
  if (handle_ == nullptr) return 0;
  int r = std::fclose(Stream(handle_));
  // The handle is cleared even when fclose fails, so a later Close or the destructor never closes
  // it twice.
  handle_ = nullptr;
  if (r != 0) {
    error_ = g_lastError = errno;
    return -1;
  }
  return 0;
}

bool IsFileInUseError(int code) { return code == EBUSY || code == ETXTBSY; }

bool IsPermanentFileError(int code) {
  return code == ENOENT || code == ENOTDIR || code == EISDIR || code == ENAMETOOLONG;
}

int DeletePath(const char* path) {
  if (unlink(path) != 0) {
    g_lastError = errno;
    return -1;
  }
  return 0;
}

int RenamePath(const char* from, const char* to) {
  if (std::rename(from, to) != 0) {
    g_lastError = errno;
    return -1;
  }
  return 0;
}

namespace {

// Copies from to a new file to and flushes it; 0 or -1 with errno set.
int CopyWhole(const char* from, const char* to) {
  int in = open(from, O_RDONLY | O_CLOEXEC);
  if (in < 0) return -1;
  int out = open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) {
    // errno is saved across close so the caller sees why the destination could not be opened.
    int e = errno;
    close(in);
    errno = e;
    return -1;
  }
  char buffer[65536];
  int result = 0;
  for (;;) {
    ssize_t got = read(in, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      result = -1;
      break;
    }
    // write may store fewer bytes than asked, so each chunk is written until all of it is done.
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(out, buffer + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      // A write of 0 bytes counts as failure, so the loop cannot spin forever.
      if (put <= 0) {
        result = -1;
        break;
      }
      done += put;
    }
    // This passes the inner loop's failure on to the outer loop.
    if (result != 0) break;
  }
  // The copy is flushed to the device before close, to match the durability of a hard link.
  if (result == 0 && fsync(out) != 0) result = -1;
  // e keeps the first failure's errno. A failing close replaces it only when nothing failed
  // before.
  int e = errno;
  if (close(out) != 0 && result == 0) {
    result = -1;
    e = errno;
  }
  close(in);
  // Because of O_EXCL, the destination was created by this call, so a partial copy can be removed.
  if (result != 0) unlink(to);
  errno = e;
  return result;
}

}  // namespace

int LinkOrCopyPath(const char* existing, const char* link) {
  // When the name is already taken, link fails with EEXIST. That code is not in the fallback list,
  // so no copy is attempted.
  if (::link(existing, link) == 0) return 0;
  int e = errno;
  // File systems without hard links answer EPERM (FAT), EOPNOTSUPP or EMLINK.
  if (e == EPERM || e == EOPNOTSUPP || e == EMLINK || e == ENOSYS) {
    if (CopyWhole(existing, link) == 0) return 0;
    e = errno;
  }
  g_lastError = e;
  return -1;
}

bool PathExists(const char* path) {
  struct stat st;
  return stat(path, &st) == 0;
}

bool IsDirectoryPath(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

long long PathSize(const char* path) {
  struct stat st;
  if (stat(path, &st) != 0) {
    g_lastError = errno;
    return -1;
  }
  return static_cast<long long>(st.st_size);
}

int MakeFolder(const char* path) {
  // An existing folder counts as success. An existing file under that name fails.
  if (mkdir(path, 0777) == 0 || (errno == EEXIST && IsDirectoryPath(path))) return 0;
  g_lastError = errno;
  return -1;
}

int LastSystemError() { return g_lastError; }

int KeepErrno() {
  g_lastError = errno;
  return -1;
}

int OutOfMemoryError() { return ENOMEM; }

const char* SystemErrorText(int code, char* buffer, size_t capacity) {
  // With capacity 0, buffer is returned untouched.
  if (capacity == 0) return buffer;
  std::snprintf(buffer, capacity, "%s", std::strerror(code));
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
  if (out->data == nullptr) {
    g_lastError = ENOMEM;
    return -1;
  }
  // A size of 0 skips Read, which would otherwise report 0 bytes through fread.
  long long got = size > 0 ? f.Read(out->data, static_cast<size_t>(size)) : 0;
  if (got < 0) return -1;
  // size is the count actually read, which may be less than Size() when the file shrank meanwhile.
  out->size = static_cast<size_t>(got);
  return 0;
}
