/*
 * Tests the Linux mark store behind archive_mark.h. Each test points the home folder at a fresh
 * temporary folder, so the store keeps its state file there. It then writes input files and clears
 * and reads their marks through the public calls. Rewrites, renames over a file, other spellings
 * of a path and a change of home folder are each checked against whether the mark reads as set.
 */
#include <gtest/gtest.h>

#include <string>

#include "layerforge/archive_mark.h"
#include "platform/file.h"
#include "platform/home.h"

namespace {

// A failed step is recorded as a fatal failure and returns from this helper only, not from the
// calling test.
void Write(const std::string& path, const std::string& bytes) {
  File f;
  ASSERT_EQ(0, f.Open(path.c_str(), FileMode::kWrite, false));
  ASSERT_EQ(bytes.size(), f.Write(bytes.data(), bytes.size()));
  ASSERT_EQ(0, f.Close());
}

class ArchivePosix : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::string(::testing::TempDir()) + "/archive_posix";
    home_ = root_ + "/home";
    in_ = root_ + "/in";
    MakeFolder(root_.c_str());
    MakeFolder(home_.c_str());
    MakeFolder(in_.c_str());
    // Deleting a state file left by an earlier run lets every test start with no marks, so each
    // newly written file reads as new.
    DeletePath((home_ + "/Layerforge.marks").c_str());
    SetHomeFolder(home_.c_str());
  }
  void TearDown() override { SetHomeFolder(nullptr); }
  std::string root_, home_, in_;
};

TEST_F(ArchivePosix, WriteCopyAndReplaceSetTheMarkAgain) {
  std::string a = in_ + "/a.wav";
  Write(a, "first");
  EXPECT_TRUE(IsArchiveSet(a.c_str()));
  ASSERT_EQ(0, ClearArchive(a.c_str()));
  EXPECT_FALSE(IsArchiveSet(a.c_str()));

  // The longer text changes the size, so the stored size no longer matches even when the
  // modification time is unchanged.
  Write(a, "second, longer");  // written again
  EXPECT_TRUE(IsArchiveSet(a.c_str()));
  ASSERT_EQ(0, ClearArchive(a.c_str()));

  std::string other = in_ + "/other.tmp";  // replaced by a rename
  Write(other, "second, longer");
  // The renamed file has its own inode, so the identity differs from the stored mark although the
  // size is the same.
  ASSERT_EQ(0, RenamePath(other.c_str(), a.c_str()));
  EXPECT_TRUE(IsArchiveSet(a.c_str()));
}

TEST_F(ArchivePosix, MarksLiveInTheHomeFolderAndSurviveARestart) {
  std::string a = in_ + "/kept.wav";
  Write(a, "data");
  ASSERT_EQ(0, ClearArchive(a.c_str()));
  EXPECT_TRUE(PathExists((home_ + "/Layerforge.marks").c_str()));

  // Another home starts another store; coming back reads the state file anew.
  std::string elsewhere = root_ + "/home2";
  MakeFolder(elsewhere.c_str());
  SetHomeFolder(elsewhere.c_str());
  // The second home has no state file, so the file has no mark there and reads as new.
  EXPECT_TRUE(IsArchiveSet(a.c_str()));
  SetHomeFolder(home_.c_str());
  EXPECT_FALSE(IsArchiveSet(a.c_str()));
}

TEST_F(ArchivePosix, OneSpellingOfTheFolderOrAnotherFindTheSameMarks) {
  std::string a = in_ + "/a.wav";
  Write(a, "data");
  // The "//./" spelling names the same device and inode, so it clears the mark that a.wav then
  // reads.
  ASSERT_EQ(0, ClearArchive((in_ + "//./a.wav").c_str()));
  EXPECT_FALSE(IsArchiveSet(a.c_str()));
  ASSERT_EQ(0, FlushArchiveMarks());
}

TEST_F(ArchivePosix, AFileGivenBackIsNewAgain) {
  std::string a = in_ + "/back.wav";
  Write(a, "data");
  FileIdentity taken;
  ASSERT_EQ(0, GetFileIdentity(a.c_str(), &taken));
  ASSERT_EQ(0, ClearArchiveAs(a.c_str(), taken));
  EXPECT_FALSE(IsArchiveSet(a.c_str()));
  ASSERT_EQ(0, SetArchive(a.c_str(), taken));
  EXPECT_TRUE(IsArchiveSet(a.c_str()));
}

TEST_F(ArchivePosix, FoldersAndMissingFilesAreNeverNew) {
  EXPECT_FALSE(IsArchiveSet(in_.c_str()));
  EXPECT_FALSE(IsArchiveSet((in_ + "/missing.wav").c_str()));
  EXPECT_EQ(-1, ClearArchive((in_ + "/missing.wav").c_str()));
}

}  // namespace

namespace {

TEST_F(ArchivePosix, SameFileSeesThroughSpellingsButNotCopies) {
  std::string a = in_ + "/same.wav";
  std::string copy = in_ + "/copy.wav";
  Write(a, "x");
  Write(copy, "x");
  // SameFile gives 1 for two spellings of one file, and 0 for a copy with equal bytes or a missing
  // path.
  EXPECT_EQ(1, SameFile(a.c_str(), (in_ + "/./same.wav").c_str()));
  EXPECT_EQ(1, SameFile(a.c_str(), (in_ + "//same.wav").c_str()));
  EXPECT_EQ(0, SameFile(a.c_str(), copy.c_str()));
  EXPECT_EQ(0, SameFile(a.c_str(), (in_ + "/missing.wav").c_str()));
}

}  // namespace
