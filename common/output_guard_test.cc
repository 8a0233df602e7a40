// The output guard: what a run reads or keeps is never an output.
#include "common/output_guard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/file.h"

namespace {

std::string Scratch(const std::string& name) {
  return std::string(::testing::TempDir()) + "/" + name;
}

void Touch(const std::string& path) {
  File f;
  ASSERT_EQ(0, f.Open(path.c_str(), FileMode::kWrite, false));
  ASSERT_EQ(0, f.Close());
}

// Names of four characters or fewer, ".log" alone included, are refused.
bool EndsWithLog(const char* name) {
  size_t n = std::strlen(name);
  return n > 4 && std::strcmp(name + n - 4, ".log") == 0;
}

TEST(OutputGuard, RefusesKeptFilesFolderFilesAndEarlierOutputs) {
  std::string home = Scratch("run");
  std::string logs = home + "/logs";
  ASSERT_EQ(0, MakeFolder(home.c_str()));
  ASSERT_EQ(0, MakeFolder(logs.c_str()));
  Touch(home + "/Songs.db");
  Touch(logs + "/01012004.log");

  OutputGuard guard;
  guard.Keep((home + "/Songs.db").c_str(), "the catalogue");
  // The backup is not on disk yet; it is still matched by its folder and name.
  guard.Keep((home + "/Songs.db.bak").c_str(), "the catalogue's backup");  // not there yet
  guard.KeepFolder(logs.c_str(), "a day file", EndsWithLog);
  // Claiming keeps out.csv, so a later path naming it clashes with "the plays export".
  ASSERT_EQ(0, guard.Claim((home + "/out.csv").c_str(), "the plays export", nullptr));

  // Each refused path reaches a kept file by another spelling ("./", "../") or is a day file not
  // yet written. report.txt fails the ".log" filter, and songs.txt matches nothing kept.
  struct Case {
    std::string path;
    const char* what;  // nullptr: allowed
  } cases[] = {
      {home + "/./Songs.db", "the catalogue"},
      {logs + "/../Songs.db.bak", "the catalogue's backup"},
      {logs + "/01012004.log", "a day file"},
      {logs + "/31122059.log", "a day file"},  // a day file to come
      {home + "/logs/../logs/01012004.log", "a day file"},
      {home + "/./out.csv", "the plays export"},
      {logs + "/report.txt", nullptr},
      {home + "/songs.txt", nullptr},
  };
  for (const Case& c : cases) {
    OutputClash clash;
    int result = guard.Check(c.path.c_str(), &clash);
    if (c.what == nullptr) {
      EXPECT_EQ(0, result) << c.path;
    } else {
      EXPECT_EQ(-1, result) << c.path;
      EXPECT_EQ(c.what, clash.what) << c.path;
    }
  }
}

}  // namespace
