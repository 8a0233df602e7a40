// FolderWatch on Linux: a file closed after writing is reported by name, a
// file only read is not.
#include "platform/folder_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Only new.wav is reported: old.wav was written before Open and afterwards only read. overflowed
// starts true to show that Closed resets it.
TEST(FolderWatch, ReportsFilesClosedAfterWriting) {
  fs::path folder = fs::path(::testing::TempDir()) / "folder_watch";
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / "old.wav") << "before";
  FolderWatch watch;
  ASSERT_EQ(0, watch.Open(folder.string().c_str()));
  // The temporary stream closes at the end of the statement, and that close after writing is the
  // event.
  std::ofstream(folder / "new.wav") << "written";
  { std::ifstream read(folder / "old.wav"); }
  std::vector<std::string> names;
  bool overflowed = true;
  watch.Closed(&names, &overflowed);
  EXPECT_FALSE(overflowed);
  EXPECT_EQ(std::vector<std::string>{"new.wav"}, names);
  names.clear();
  // The first call drained the queue, so nothing is left to report.
  watch.Closed(&names, &overflowed);
  EXPECT_TRUE(names.empty()) << "each close reported once";
  EXPECT_NE(0, watch.Open((folder / "missing").string().c_str()));
}
