// Files behind a small interface: open, read, write, seek and close in text or
// binary mode, plus delete, rename, existence and size of a path.
//
// Text mode follows the family's files, which come from Windows programs: on
// Linux a read turns CR LF into one newline and a write writes LF as it is; on
// Windows it is the C runtime's text mode. A File belongs to one thread at a time.
//
// Results: 0 / -1 with the system's code kept, as each says; those whose
// failure a caller must not pass over unseen (an open, a rename, a second
// name, a whole read) are [[nodiscard]]. A deletion, a folder made in passing
// and a flush of a file about to be closed may be dropped.
#pragma once

#include <cstddef>
#include <cstdint>

// True where a text-mode write turns each '\n' into CR LF (Windows); a
// reader of such a file in binary mode sees a CR before every newline.
#if defined(_WIN32)
constexpr bool kTextWritesCrLf = true;
#else
constexpr bool kTextWritesCrLf = false;
#endif

enum class FileMode {
  kRead,        // existing file, reading
  kWrite,       // create or truncate, writing
  kAppend,      // create if missing, every write goes to the end
  kReadWrite,   // existing file, reading and writing
  kCreateRW,    // create or truncate, reading and writing
};

// Who else may open the file while we hold it (Windows share modes; ignored
// on Linux, where nothing locks a file).
enum class FileShare { kNone, kRead, kReadWrite };

class File {
 public:
  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;

  // Opens path; text selects text mode. Returns 0, or -1 with LastError() set.
  [[nodiscard]] int Open(const char* path, FileMode mode, bool text,
                         FileShare share = FileShare::kReadWrite);
  bool IsOpen() const { return handle_ != nullptr; }

  // Reads up to n bytes; returns the bytes stored (0 at the end), or -1 on error.
  // In text mode a CR LF pair arrives as one '\n'.
  long long Read(void* buffer, size_t n);
  // Reads one line like fgets: at most capacity-1 bytes, stops after '\n',
  // always NUL-terminates. Returns false at the end of the file or on error
  // when nothing was read.
  bool ReadLine(char* buffer, size_t capacity);
  // Writes n bytes; returns the bytes written (less than n on failure).
  size_t Write(const void* data, size_t n);
  // printf-style write; returns the bytes written or -1.
  int Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // whence: 0 from the start, 1 from the current position, 2 from the end.
  int Seek(long long offset, int whence);
  long long Tell();
  // Size of the open file in bytes (the size on disk, whatever the mode).
  long long Size();
  // Pushes buffered data to the operating system and on to the disk.
  int Sync();
  // Closes; returns -1 when buffered data could not be written.
  int Close();
  // True when a read or write on the open file has failed (the stream's
  // error indicator); a caller that did not check each write asks this before
  // it takes the file for whole.
  bool HadError() const;

  // The system's code of the last failure (errno or GetLastError).
  int LastError() const { return error_; }

 private:
  void* handle_ = nullptr;  // the C runtime's stream
  bool text_ = false;
  int error_ = 0;
};

// Path operations. Each returns 0 on success or -1 with the system's code in
// LastSystemError().
int DeletePath(const char* path);
// Renames, replacing an existing target in one step where the system can.
[[nodiscard]] int RenamePath(const char* from, const char* to);
// Gives the existing file a second name, link, as a hard link; where the file
// system has no hard links, copies it whole to link and flushes the copy to
// disk. link must not exist. The file under its first name is never changed.
[[nodiscard]] int LinkOrCopyPath(const char* existing, const char* link);
bool PathExists(const char* path);
bool IsDirectoryPath(const char* path);
// Size in bytes, or -1 when the path cannot be examined.
long long PathSize(const char* path);
// Creates a folder (one level); 0 also when it exists already.
int MakeFolder(const char* path);
int LastSystemError();
// What a system code means, for code above this layer that must not know the
// systems' numbers. In use: another process holds the file (a sharing or lock
// violation on Windows; a busy file elsewhere). Permanent: waiting cannot mend
// it (the file or its folder is not there, a bad name, a folder).
bool IsFileInUseError(int code);
bool IsPermanentFileError(int code);
// The system's code for "not enough memory" (ENOMEM, ERROR_NOT_ENOUGH_MEMORY),
// for failures that come from an allocation rather than a system call.
int OutOfMemoryError();
// The system's message text for an error code, cut to fit the buffer.
const char* SystemErrorText(int code, char* buffer, size_t capacity);

// Reads a whole file in binary mode into a newly sized buffer owned by the
// caller's std::string-like object. Returns 0 or -1.
struct FileBytes {
  uint8_t* data = nullptr;
  size_t size = 0;
  FileBytes() = default;
  ~FileBytes();
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
};
[[nodiscard]] int ReadWholeFile(const char* path, FileBytes* out);

// True when the file cannot be opened for reading while allowing other readers
// only: another program has it open for writing, or it does not exist. Opens and
// closes the file, reads nothing.
bool IsFileBusy(const char* path);
