// Windows behaviour of file.h: the runtime's text mode on disk, share modes,
// the busy-file test and the system's error codes and texts.
#include "platform/file.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// TempDir's result is joined to name with no separator, so it is expected to end in one already.
std::string TempPath(const char* name) { return std::string(::testing::TempDir()) + name; }

// ReadRaw returns the bytes exactly as stored, so the tests can see the CR LF pairs that text mode
// wrote. A failed read is recorded as a non-fatal failure that names the path.
std::string ReadRaw(const std::string& path) {
  FileBytes bytes;
  EXPECT_EQ(0, ReadWholeFile(path.c_str(), &bytes)) << path;
  return std::string(reinterpret_cast<const char*>(bytes.data), bytes.size);
}

TEST(FileWin32, TextModeWritesCrLfOnDisk) {
  std::string path = TempPath("text_mode.txt");
  File f;
  // The third argument true opens the file in text mode: each "\n" given to Write or Printf is
  // stored as "\r\n". The counts returned are those of the caller's characters, not of the bytes
  // on disk.
  ASSERT_EQ(0, f.Open(path.c_str(), FileMode::kWrite, true));
  EXPECT_EQ(4u, f.Write("a\nb\n", 4));
  // Printf counts the 3 characters of "cd\n", although 4 bytes reach the disk.
  EXPECT_EQ(3, f.Printf("%s\n", "cd"));
  ASSERT_EQ(0, f.Close());
  EXPECT_EQ("a\r\nb\r\ncd\r\n", ReadRaw(path));

  // Append mode keeps the earlier bytes and translates the new line in the same way.
  ASSERT_EQ(0, f.Open(path.c_str(), FileMode::kAppend, true));
  EXPECT_EQ(2u, f.Write("e\n", 2));
  ASSERT_EQ(0, f.Close());
  EXPECT_EQ("a\r\nb\r\ncd\r\ne\r\n", ReadRaw(path));
  EXPECT_EQ(0, DeletePath(path.c_str()));
}

TEST(FileWin32, ShareModesAndBusyTest) {
  std::string path = TempPath("shared.txt");
  {
    File f;
    ASSERT_EQ(0, f.Open(path.c_str(), FileMode::kWrite, false));
  }
  EXPECT_FALSE(IsFileBusy(path.c_str()));

  struct Case {
    const char* name;
    FileMode holderMode;
    FileShare holderShare;
    bool busy;          // IsFileBusy while the holder has it open
    bool otherReadOk;   // a second reader allowing everything can open it
    bool otherWriteOk;  // a second writer allowing everything can open it
  };
  // A holder that can write makes the file busy whatever it shares; a reader makes it busy only
  // when it shares nothing. A second writer opens only where the holder shares writing.
  const Case cases[] = {
      {"writer sharing all", FileMode::kReadWrite, FileShare::kReadWrite, true, true, true},
      {"writer sharing reads", FileMode::kReadWrite, FileShare::kRead, true, true, false},
      {"writer sharing none", FileMode::kAppend, FileShare::kNone, true, false, false},
      {"reader sharing all", FileMode::kRead, FileShare::kReadWrite, false, true, true},
      {"reader sharing reads", FileMode::kRead, FileShare::kRead, false, true, false},
      {"reader sharing none", FileMode::kRead, FileShare::kNone, true, false, false},
  };
  for (const Case& c : cases) {
    File holder;
    ASSERT_EQ(0, holder.Open(path.c_str(), c.holderMode, false, c.holderShare)) << c.name;
    EXPECT_EQ(c.busy, IsFileBusy(path.c_str())) << c.name;
    File reader, writer;
    // A refused open returns -1, and the File keeps the system's code for LastError.
    EXPECT_EQ(c.otherReadOk ? 0 : -1, reader.Open(path.c_str(), FileMode::kRead, false)) << c.name;
    EXPECT_EQ(c.otherWriteOk ? 0 : -1, writer.Open(path.c_str(), FileMode::kReadWrite, false))
        << c.name;
    if (!c.otherWriteOk) {
      EXPECT_EQ(ERROR_SHARING_VIOLATION, writer.LastError()) << c.name;
    }
    // All three handles are closed before the next case, so the file must read as free again and
    // no case leaks into the next.
    writer.Close();
    reader.Close();
    holder.Close();
    EXPECT_FALSE(IsFileBusy(path.c_str())) << c.name << " after closing";
  }
  EXPECT_EQ(0, DeletePath(path.c_str()));
  EXPECT_TRUE(IsFileBusy(path.c_str()));  // a missing file counts as busy
}

// A missing folder gives ERROR_PATH_NOT_FOUND, distinct from ERROR_FILE_NOT_FOUND. The code is
// kept both in the File and in LastSystemError.
TEST(FileWin32, FailuresKeepWindowsCodes) {
  std::string missing = TempPath("no_such_folder\\no_such_file.txt");
  File f;
  EXPECT_EQ(-1, f.Open(missing.c_str(), FileMode::kRead, true));
  EXPECT_EQ(ERROR_PATH_NOT_FOUND, f.LastError());
  EXPECT_EQ(ERROR_PATH_NOT_FOUND, LastSystemError());

  std::string gone = TempPath("gone.txt");
  EXPECT_EQ(-1, DeletePath(gone.c_str()));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, LastSystemError());
  EXPECT_EQ(-1, PathSize(gone.c_str()));
  EXPECT_EQ(-1, RenamePath(gone.c_str(), TempPath("other.txt").c_str()));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, LastSystemError());

  char text[256];
  // The system's message comes back without its line break.
  SystemErrorText(ERROR_FILE_NOT_FOUND, text, sizeof text);
  EXPECT_NE('\0', text[0]);
  EXPECT_EQ(nullptr, std::strchr(text, '\n')) << text;
  char tiny[8];
  // An 8-byte buffer receives the first 7 characters and the terminator: the text is cut to fit.
  SystemErrorText(ERROR_FILE_NOT_FOUND, tiny, sizeof tiny);
  EXPECT_EQ(7u, std::strlen(tiny));
}

// MakeFolder succeeds on a folder that already exists. Over an existing file it fails with
// ERROR_ALREADY_EXISTS.
TEST(FileWin32, MakeFolderTwiceAndOverAFile) {
  std::string dir = TempPath("made");
  ASSERT_EQ(0, MakeFolder(dir.c_str()));
  EXPECT_EQ(0, MakeFolder(dir.c_str()));
  EXPECT_TRUE(IsDirectoryPath(dir.c_str()));
  std::string file = dir + "\\plain.txt";
  {
    File f;
    ASSERT_EQ(0, f.Open(file.c_str(), FileMode::kWrite, false));
  }
  EXPECT_EQ(-1, MakeFolder(file.c_str()));
  EXPECT_EQ(ERROR_ALREADY_EXISTS, LastSystemError());
  EXPECT_EQ(0, DeletePath(file.c_str()));
  EXPECT_TRUE(RemoveDirectoryA(dir.c_str()));
}

}  // namespace
