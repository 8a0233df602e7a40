// A settings save goes through a short hold of the file by another program
// (held without sharing for 100 ms): the store's opens and renames retry.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/config_store.h"
#include "platform/file.h"

namespace {

std::string ReadText(const std::string& path) {
  FileBytes bytes;
  // A failed read yields "<missing>", which can never equal the expected text.
  if (ReadWholeFile(path.c_str(), &bytes) != 0) return "<missing>";
  return std::string(reinterpret_cast<const char*>(bytes.data), bytes.size);
}

TEST(ConfigHoldWin32, SaveRetriesThroughAShortHold) {
  // The helper program is found under this build folder; the test cannot run without it.
  const char* build = std::getenv("ORVO_TEST_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  std::string helper = std::string(build) + "/common/win32/hold_file_win32.exe";
  std::string dir = std::string(::testing::TempDir()) + "config_hold";
  ASSERT_EQ(0, MakeFolder(dir.c_str()));
  std::string path = dir + "\\Orvo.cnf", held = path + ".held";
  // A marker left by an earlier run is removed so the wait below sees only this helper's.
  DeletePath(held.c_str());
  {
    File f;
    ASSERT_EQ(0, f.Open(path.c_str(), FileMode::kWrite, true));
    ASSERT_EQ(6u, f.Write("Top=4\n", 6));
    ASSERT_EQ(0, f.Close());
  }
  ASSERT_EQ(0, ConfigLoad(path.c_str()));
  int32_t top = 7;
  // Changed in memory only until ConfigSave below.
  ASSERT_EQ(0, ConfigSet("Top", &top, CFG_INT));

  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  // Arguments: the file to hold and the hold time in milliseconds.
  std::string line = "\"" + helper + "\" \"" + path + "\" 100";
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &info))
      << helper;
  // Waits at most 2000 × 5 ms, 10 s, for the helper's marker that it holds the file.
  for (int i = 0; i < 2000 && !PathExists(held.c_str()); ++i) Sleep(5);
  ASSERT_TRUE(PathExists(held.c_str())) << "the helper never held the file";
  {
    File probe;
    // The hold is confirmed first: while it lasts, an open for reading fails.
    EXPECT_NE(0, probe.Open(path.c_str(), FileMode::kRead, false)) << "the file is not held";
  }
  // Succeeds by retrying past the 100 ms hold.
  EXPECT_EQ(0, ConfigSave());
  ConfigRelease();
  WaitForSingleObject(info.hProcess, 20000);
  DWORD code = 1;
  GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  EXPECT_EQ(code, 0u);
  // The new value, saved with CRLF line endings.
  EXPECT_EQ("Top=7\r\n", ReadText(path));
}

}  // namespace
