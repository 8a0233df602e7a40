// Outputs put in place whole, and when two paths are one file.
#include "platform/pending_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/file_identity.h"
#include "platform/folder.h"

namespace {

// Paths under the test framework's temporary folder, joined with '/'.
std::string Scratch(const std::string& name) {
  return std::string(::testing::TempDir()) + "/" + name;
}

// An ASSERT here ends only this helper, not the calling test.
void Put(const std::string& path, const std::string& bytes) {
  File f;
  ASSERT_EQ(0, f.Open(path.c_str(), FileMode::kWrite, false));
  ASSERT_EQ(bytes.size(), f.Write(bytes.data(), bytes.size()));
  ASSERT_EQ(0, f.Close());
}

std::string Bytes(const std::string& path) {
  FileBytes bytes;
  // A file that cannot be read compares as "<missing>", never as empty.
  if (ReadWholeFile(path.c_str(), &bytes) != 0) return "<missing>";
  return std::string(reinterpret_cast<const char*>(bytes.data), bytes.size);
}

// Only the target and what the test made itself: no temporary file is left.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<FolderEntry> entries;
  std::vector<std::string> names;
  if (ListFolder(folder.c_str(), &entries) != 0) return names;
  for (const FolderEntry& e : entries) names.push_back(e.name);
  return names;
}

TEST(PendingFile, TargetChangesOnlyAtCommit) {
  std::string folder = Scratch("commit");
  ASSERT_EQ(0, MakeFolder(folder.c_str()));
  std::string target = folder + "/report.txt";
  Put(target, "old");
  PendingFile out;
  ASSERT_EQ(PlatformResult::kOk, out.Create(target.c_str(), false));
  out.file().Write("new", 3);
  EXPECT_EQ("old", Bytes(target));
  // Skipping the folder and its separator leaves the entry name, since the temporary file sits
  // beside the target.
  EXPECT_TRUE(IsPendingFileName(out.temporaryPath() + folder.size() + 1));
  ASSERT_EQ(PlatformResult::kOk, out.Commit());
  EXPECT_EQ("new", Bytes(target));
  EXPECT_EQ(std::vector<std::string>{"report.txt"}, Names(folder));
}

TEST(PendingFile, AbandonedOrDestroyedLeavesThePreviousFile) {
  std::string folder = Scratch("abandon");
  ASSERT_EQ(0, MakeFolder(folder.c_str()));
  std::string target = folder + "/a.csv";
  Put(target, "kept");
  {
    PendingFile out;
    ASSERT_EQ(PlatformResult::kOk, out.Create(target.c_str(), false));
    out.file().Write("partial", 7);
  }
  PendingFile out;
  ASSERT_EQ(PlatformResult::kOk, out.Create(target.c_str(), false));
  out.Abandon();
  EXPECT_EQ("kept", Bytes(target));
  // Neither temporary file is left, and the partial write never reached the target.
  EXPECT_EQ(std::vector<std::string>{"a.csv"}, Names(folder));
}

// A save in steps: sealed, the file is whole under its temporary name; a
// rename that fails keeps it for another try, and Keep() leaves it there.
TEST(PendingFile, SealedFileWaitsForItsRename) {
  std::string folder = Scratch("sealed");
  ASSERT_EQ(0, MakeFolder(folder.c_str()));
  std::string target = folder + "/Songs.db";
  // Both ways out of a failed rename: false tries again, true keeps the sealed file.
  for (bool keep : {false, true}) {
    Put(target, "old");
    PendingFile out;
    ASSERT_EQ(PlatformResult::kOk, out.Create(target.c_str(), false));
    out.file().Write("new", 3);
    ASSERT_EQ(PlatformResult::kOk, out.Seal());
    std::string temporary = out.temporaryPath();
    EXPECT_EQ("new", Bytes(temporary));
    // The target became a folder with something in it: no rename can replace it.
    ASSERT_EQ(0, DeletePath(target.c_str()));
    ASSERT_EQ(0, MakeFolder(target.c_str()));
    Put(target + "/inside", "x");
    EXPECT_EQ(PlatformResult::kFailed, out.Rename()) << keep;
    // A failed rename still records the system's code.
    EXPECT_NE(0, out.LastError()) << keep;
    EXPECT_EQ("new", Bytes(temporary)) << keep;
    // The full folder goes and an ordinary target returns, so a retry meets a file it can replace.
    std::filesystem::remove_all(target);
    Put(target, "old");
    if (keep) {
      out.Keep();
      out.Abandon();  // no longer its file
      EXPECT_EQ("new", Bytes(temporary));
      EXPECT_EQ("old", Bytes(target));
      ASSERT_EQ(0, DeletePath(temporary.c_str()));
    } else {
      ASSERT_EQ(PlatformResult::kOk, out.Rename());
      EXPECT_EQ("new", Bytes(target));
    }
    // Either way no temporary name stays: the retry moved it, and the other branch deleted it by
    // hand.
    EXPECT_EQ(std::vector<std::string>{"Songs.db"}, Names(folder)) << keep;
  }
}

TEST(PendingFile, LongNamesStayWithinOneEntry) {
  std::string folder = Scratch("long");
  ASSERT_EQ(0, MakeFolder(folder.c_str()));
  // With a tail of at least ".1-0.tmp", 250 bytes plus the leading dot would pass 255, so the name
  // must be shortened.
  std::string name(250, 'n');
  std::string target = folder + "/" + name;
  std::string temporary = TemporaryPathFor(target.c_str());
  // The size less the folder and its separator is the entry's length.
  EXPECT_LE(temporary.size() - folder.size() - 1, 255u);
  PendingFile out;
  ASSERT_EQ(PlatformResult::kOk, out.Create(target.c_str(), false)) << out.LastError();
  ASSERT_EQ(PlatformResult::kOk, out.Commit());
  // Committed with nothing written, the target exists and is empty.
  EXPECT_EQ("", Bytes(target));
}

TEST(PendingFile, CreateFailsWhereTheFolderIsMissing) {
  PendingFile out;
  // There is no such folder, so nothing is created and the object holds no temporary file.
  EXPECT_EQ(PlatformResult::kFailed, out.Create(Scratch("missing/x.txt").c_str(), false));
  EXPECT_NE(0, out.LastError());
  // Commit() on an object without a temporary file fails.
  EXPECT_EQ(PlatformResult::kFailed, out.Commit());
}

TEST(PendingFile, FoldersAndDevicesAreNeverReplaced) {
  std::string folder = Scratch("notfile");
  ASSERT_EQ(0, MakeFolder(folder.c_str()));
  PendingFile out;
  // Create() refuses before making any temporary file; devices are tried only off Windows.
  EXPECT_EQ(PlatformResult::kNotAFile, out.Create(folder.c_str(), false));
#ifndef _WIN32
  EXPECT_EQ(PlatformResult::kNotAFile, out.Create("/dev/null", false));
  EXPECT_EQ(PlatformResult::kNotAFile, out.Create("/dev/full", false));
#endif
}

TEST(PendingFile, NamesOfTheShape) {
  struct Case {
    const char* name;
    bool pending;
  } cases[] = {
      {".report.txt.123-0.tmp", true}, {".x.1-22.tmp", true},     {"report.txt", false},
      {".report.txt.tmp", false},      {"x.1-2.tmp", false},      {".a.-1.tmp", false},
      {".a.1-.tmp", false},            {".lfpart-12-a.mp2", false},
  };
  // Each false case lacks one part of the shape: the leading dot, the numbers, the process id, the
  // serial, or the ".tmp" suffix.
  for (const Case& c : cases) EXPECT_EQ(c.pending, IsPendingFileName(c.name)) << c.name;
}

TEST(SameFile, ByIdentityWhereBothExistByFolderAndNameOtherwise) {
  std::string folder = Scratch("same");
  ASSERT_EQ(0, MakeFolder(folder.c_str()));
  // The sub folder exists, so the "sub/.." paths resolve through a real folder.
  ASSERT_EQ(0, MakeFolder((folder + "/sub").c_str()));
  Put(folder + "/a", "a");
  Put(folder + "/b", "b");
  struct Case {
    std::string a, b;
    int same;
  } cases[] = {
      {folder + "/a", folder + "/a", 1},
      {folder + "/a", folder + "/sub/../a", 1},
      {folder + "/a", folder + "/./a", 1},
      {folder + "/a", folder + "/b", 0},
      {folder + "/new", folder + "/./new", 1},  // neither exists yet
      {folder + "/new", folder + "/sub/../new", 1},
      {folder + "/new", folder + "/sub/new", 0},
      {folder + "/new", folder + "/other", 0},
      {folder + "/a", folder + "/new", 0},  // only one exists
      {folder + "/nofolder/x", folder + "/nofolder/x", 1},
  };
  // Existing files match through "sub/.." and "./"; names not yet there match by folder and name;
  // one existing and one missing do not match.
  for (const Case& c : cases) EXPECT_EQ(c.same, SameFile(c.a.c_str(), c.b.c_str())) << c.a << " " << c.b;
}

TEST(SameFile, SplitsFolderAndName) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  } cases[] = {
      {"a/b/c.txt", "a/b", "c.txt"}, {"c.txt", ".", "c.txt"}, {"/c", "/", "c"}, {"a/", "a", ""},
  };
  // The folder is "." for a bare name and "/" at the root, and a trailing separator leaves an
  // empty name.
  for (const Case& c : cases) {
    char folder[64];
    const char* name = nullptr;
    SplitFolderAndName(c.path, folder, sizeof folder, &name);
    EXPECT_STREQ(c.folder, folder) << c.path;
    EXPECT_STREQ(c.name, name) << c.path;
  }
}

}  // namespace
