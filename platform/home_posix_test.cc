#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/file.h"
#include "platform/home.h"

namespace {

// An installed program never takes the system's folders as its home, also
// when root runs it; a folder of its own that it may write is its home.
TEST(HomePosix, OnlyAFolderOfTheProgramsOwnIsItsHome) {
  std::string own = std::string(::testing::TempDir()) + "/home_posix_own";
  MakeFolder(own.c_str());
  ASSERT_EQ(0, chmod(own.c_str(), 0755));
  std::string readOnly = std::string(::testing::TempDir()) + "/home_posix_read_only";
  MakeFolder(readOnly.c_str());
  ASSERT_EQ(0, chmod(readOnly.c_str(), 0555));
  const bool root = geteuid() == 0;
  struct Case {
    std::string folder;
    bool own;
  } cases[] = {
      {"/usr/bin", false},
      {"/usr/local/bin", false},
      {"/usr/lib/orvo", false},
      {"/bin", false},
      {"/sbin", false},
      {"/", false},
      {"/usrlocal", false},  // does not exist
      {own, true},
      {own + "/missing", false},
      {readOnly, root},  // root may write it all the same
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.own, IsOwnProgramFolder(c.folder.c_str())) << c.folder;
  }
  chmod(readOnly.c_str(), 0755);
}

}  // namespace
