/*
 * Tests of File and the path functions against real files in the test's temporary folder:
 * text-mode newline handling, Size keeping a stream's place, line reading cut at capacity, refusal
 * to open a folder, rename over an existing file, and the link-then-rename steps of a backup. Each
 * test writes its input in binary with WriteRaw, so the bytes on disk are exactly those given.
 */
#include "platform/file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/folder.h"

namespace {

// Each test uses its own name under the gtest temporary folder, so the tests do not share files.
std::string TempPath(const char* name) {
  return std::string(::testing::TempDir()) + "/" + name;
}

void WriteRaw(const std::string& path, const std::string& bytes) {
  File f;
  // Binary mode, so "\r\n" reaches the disk unchanged on every system.
  ASSERT_EQ(0, f.Open(path.c_str(), FileMode::kWrite, false));
  ASSERT_EQ(bytes.size(), f.Write(bytes.data(), bytes.size()));
  ASSERT_EQ(0, f.Close());
}

TEST(File, TextModeReadsCrLfAsOneNewline) {
  std::string path = TempPath("crlf.txt");
  // 11 bytes on disk. The lone CR in "b\rc" is followed by 'c', so it stays, and the three CR LF
  // pairs each become one newline, leaving 8 characters.
  WriteRaw(path, "a\r\nb\rc\r\n\r\nd");
  File f;
  ASSERT_EQ(0, f.Open(path.c_str(), FileMode::kRead, true));
  char buf[64];
  long long n = f.Read(buf, sizeof buf);
  EXPECT_EQ("a\nb\rc\n\nd", std::string(buf, static_cast<size_t>(n)));
  EXPECT_EQ(11, f.Size());  // the size on disk, whatever the mode
}

TEST(File, SizeWhileReadingOrWritingKeepsThePlace) {
  std::string path = TempPath("size.bin");
  std::string bytes;
  // 20000 bytes, more than one stream buffer, so Size is called while data is still buffered.
  for (int i = 0; i < 20000; ++i) bytes.push_back(static_cast<char>(i * 7));
  WriteRaw(path, bytes);
  File f;
  ASSERT_EQ(0, f.Open(path.c_str(), FileMode::kReadWrite, false));
  std::string got(bytes.size(), '\0');
  // After 100 bytes, Size must not move the read place: the next read has to start at byte 100.
  ASSERT_EQ(100, f.Read(&got[0], 100));
  EXPECT_EQ(20000, f.Size());
  ASSERT_EQ(19900, f.Read(&got[100], 19900));  // nothing skipped
  EXPECT_EQ(bytes, got);
  // This writes 3 bytes at the end; Size must count them while they are still buffered, giving
  // 20003.
  ASSERT_EQ(0, f.Seek(0, 2));
  ASSERT_EQ(3u, f.Write("end", 3));
  EXPECT_EQ(20003, f.Size());  // what is buffered counts
  EXPECT_EQ(20003, f.Tell());
}

TEST(File, ReadLineStopsAtNewlineAndCapacity) {
  std::string path = TempPath("lines.txt");
  WriteRaw(path, "first\r\nsecond line\r\nlast");
  File f;
  ASSERT_EQ(0, f.Open(path.c_str(), FileMode::kRead, true));
  char buf[8];
  // buf holds 7 characters plus the terminator. "first\n" fits, "second line" is cut after 7, and
  // the rest comes on the next call.
  ASSERT_TRUE(f.ReadLine(buf, sizeof buf));
  EXPECT_STREQ("first\n", buf);
  ASSERT_TRUE(f.ReadLine(buf, sizeof buf));
  EXPECT_STREQ("second ", buf);  // cut at capacity - 1
  ASSERT_TRUE(f.ReadLine(buf, sizeof buf));
  EXPECT_STREQ("line\n", buf);
  ASSERT_TRUE(f.ReadLine(buf, sizeof buf));
  EXPECT_STREQ("last", buf);
  // At end of file nothing is stored, so ReadLine returns false.
  EXPECT_FALSE(f.ReadLine(buf, sizeof buf));
}

TEST(File, FolderIsNotAFile) {
  File f;
  // On Linux fopen would open a folder for reading; Open must refuse it.
  EXPECT_EQ(-1, f.Open(::testing::TempDir().c_str(), FileMode::kRead, false));
  EXPECT_FALSE(f.IsOpen());
}

TEST(File, RenameReplacesAndListingSeesIt) {
  std::string dir = TempPath("listing");
  ASSERT_EQ(0, MakeFolder(dir.c_str()));
  std::string a = dir + "/a.wav", b = dir + "/b.wav";
  WriteRaw(a, "12345");
  WriteRaw(b, "x");
  // The rename replaces the existing b.wav. Afterwards b has a's 5 bytes, and the folder lists
  // only b.wav.
  ASSERT_EQ(0, RenamePath(a.c_str(), b.c_str()));
  EXPECT_FALSE(PathExists(a.c_str()));
  EXPECT_EQ(5, PathSize(b.c_str()));
  std::vector<FolderEntry> entries;
  ASSERT_EQ(0, ListFolder(dir.c_str(), &entries));
  ASSERT_EQ(1u, entries.size());
  EXPECT_STREQ("b.wav", entries[0].name);
  EXPECT_FALSE(entries[0].isDirectory);
  EXPECT_EQ(0, DeletePath(b.c_str()));
  // A second delete of the same name must fail.
  EXPECT_EQ(-1, DeletePath(b.c_str()));
}

// The backup step of a save: a second name for a file, which then replaces
// an older file; the file under its first name stays as it was throughout.
TEST(File, LinkGivesASecondNameAndKeepsTheFirst) {
  std::string dir = TempPath("link");
  ASSERT_EQ(0, MakeFolder(dir.c_str()));
  std::string db = dir + "/Songs.db", link = dir + "/Songs.1-0.bak.$$$",
              backup = dir + "/Songs.bak";
  // A link left by an earlier run is removed, since LinkOrCopyPath fails on a taken name.
  DeletePath(link.c_str());
  WriteRaw(db, "current");
  WriteRaw(backup, "older backup");
  ASSERT_EQ(0, LinkOrCopyPath(db.c_str(), link.c_str()));
  EXPECT_EQ(7, PathSize(link.c_str()));
  // The name already exists, so neither a link nor a copy is made, and the failure code is kept.
  EXPECT_EQ(-1, LinkOrCopyPath(db.c_str(), link.c_str()));  // the name is taken
  EXPECT_NE(0, LastSystemError());
  // This rename replaces the 12-byte older backup with the 7-byte "current".
  ASSERT_EQ(0, RenamePath(link.c_str(), backup.c_str()));
  EXPECT_EQ(7, PathSize(backup.c_str()));
  EXPECT_EQ(7, PathSize(db.c_str()));
  EXPECT_FALSE(PathExists(link.c_str()));
  // Replacing the first name leaves the second with the old content.
  std::string next = dir + "/next.tmp";
  WriteRaw(next, "the new catalogue");
  // db now names the new file. backup still names the old content, whether it was made as a link
  // or as a copy.
  ASSERT_EQ(0, RenamePath(next.c_str(), db.c_str()));
  EXPECT_EQ(7, PathSize(backup.c_str()));
  // A missing source fails.
  EXPECT_EQ(-1, LinkOrCopyPath((dir + "/missing").c_str(), link.c_str()));
}

}  // namespace
