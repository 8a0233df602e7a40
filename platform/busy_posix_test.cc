/*
 * Tests CheckWriter and IsFileBusy against a forked child that keeps the file open for writing.
 * The child reports through one pipe whether its open worked, then blocks reading a second pipe
 * until the parent closes that pipe. So the file is held from Writer's construction until Release.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/busy.h"
#include "platform/file.h"

namespace {

std::string TempPath(const char* name) {
  return std::string(::testing::TempDir()) + "/" + name;
}

// A child process that holds path open for writing until released.
class Writer {
 public:
  explicit Writer(const std::string& path) {
    int ready[2], release[2];
    // When a pipe cannot be made, pid_ stays -1 and opened_ stays false, so the test's ASSERT on
    // opened() fails instead of hanging.
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      int fd = open(path.c_str(), O_WRONLY | O_APPEND);
      char c = fd >= 0 ? 'y' : 'n';
      if (write(ready[1], &c, 1) != 1) _exit(1);
      // read returns 0 once the parent closes its end of release, which ends the child and with it
      // the open descriptor.
      while (read(release[0], &c, 1) > 0) {
      }
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char c = 'n';
    // Blocks until the child has tried its open, so no check runs before the file is held.
    opened_ = read(ready[0], &c, 1) == 1 && c == 'y';
    close(ready[0]);
  }
  ~Writer() { Release(); }
  bool opened() const { return opened_; }
  void Release() {
    if (release_ >= 0) close(release_);
    release_ = -1;
    // Waiting for the child means its descriptor is closed before a later check expects kNone.
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool opened_ = false;
};

TEST(IsFileBusy, BusyWhileAnotherProgramWrites) {
  std::string path = TempPath("busy.wav");
  {
    File f;
    ASSERT_EQ(0, f.Open(path.c_str(), FileMode::kWrite, false));
    f.Write("RIFF", 4);
  }
  Writer writer(path);
  ASSERT_TRUE(writer.opened());
  EXPECT_TRUE(IsFileBusy(path.c_str()));
  writer.Release();
  EXPECT_FALSE(IsFileBusy(path.c_str()));

  // Our own readers do not make it busy.
  File reader;
  ASSERT_EQ(0, reader.Open(path.c_str(), FileMode::kRead, false));
  EXPECT_FALSE(IsFileBusy(path.c_str()));
}

TEST(CheckWriter, ReportsWhatTheSystemTellsAndNothingMore) {
  std::string path = TempPath("facts.wav");
  {
    File f;
    ASSERT_EQ(0, f.Open(path.c_str(), FileMode::kWrite, false));
    f.Write("RIFF", 4);
  }
  int error = -1;
  EXPECT_EQ(WriterState::kNone, CheckWriter(path.c_str(), &error));
  EXPECT_EQ(0, error);
  {
    Writer writer(path);
    ASSERT_TRUE(writer.opened());
    EXPECT_EQ(WriterState::kWriting, CheckWriter(path.c_str(), &error));
  }
  EXPECT_EQ(WriterState::kCannotOpen, CheckWriter(TempPath("none.wav").c_str(), &error));
  EXPECT_EQ(ENOENT, error);
}

TEST(IsFileBusy, MissingFileIsBusy) {
  EXPECT_TRUE(IsFileBusy(TempPath("no such file.wav").c_str()));
}

}  // namespace
