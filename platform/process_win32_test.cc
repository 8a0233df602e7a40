// Starting programs on Windows: every argument reaches the child as it was
// given, whatever blanks, quotes and backslashes it holds; the home folder is
// the executable's.
#include "platform/process.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/file.h"
#include "platform/home.h"

namespace {

// Waits for the child's report (it is not waited for by StartDetached itself).
bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 600; ++i) {
    if (PathExists(path.c_str())) return true;
    SleepMilliseconds(50);
  }
  return false;
}

TEST(ProcessWin32, ArgumentsArriveUnchanged) {
  std::string helper = std::string(ExecutableFolder()) + "\\argv_echo_win32.exe";
  ASSERT_TRUE(PathExists(helper.c_str())) << helper;
  std::string out = std::string(::testing::TempDir()) + "argv echo out.txt";
  DeletePath(out.c_str());

  const char* const kArgs[] = {
      "plain",
      "C:\\Program Files\\Orvo\\Songs report.txt",
      "",
      "say \"hi\"",
      "trailing\\",
      "two\\\\",
      "\\\"quoted backslash",
      "tab\tand  blanks",
      "\\\\server\\share\\",
  };
  std::string expected;
  const char* args[1 + sizeof kArgs / sizeof kArgs[0] + 1];
  args[0] = out.c_str();
  size_t n = 1;
  for (const char* a : kArgs) {
    args[n++] = a;
    expected += std::string("<") + a + ">\n";
  }
  args[n] = nullptr;

  ASSERT_EQ(0, StartDetached(helper.c_str(), args));
  ASSERT_TRUE(WaitForFile(out));
  FileBytes bytes;
  ASSERT_EQ(0, ReadWholeFile(out.c_str(), &bytes));
  EXPECT_EQ(expected, std::string(reinterpret_cast<const char*>(bytes.data), bytes.size));
  EXPECT_EQ(0, DeletePath(out.c_str()));
}

TEST(ProcessWin32, MissingProgramFails) {
  const char* args[] = {nullptr};
  EXPECT_EQ(-1, StartDetached("no_such_program_anywhere.exe", args));
  EXPECT_EQ(-1, StartDetached("bad\"name.exe", args));
}

TEST(HomeWin32, ExecutableFolderHoldsTheProgram) {
  const char* folder = ExecutableFolder();
  size_t length = std::strlen(folder);
  ASSERT_GT(length, 1u);
  EXPECT_NE('\\', folder[length - 1]);
  EXPECT_EQ('\\', PathSeparator());
  EXPECT_TRUE(PathExists((std::string(folder) + "\\platform_win32_test.exe").c_str())) << folder;
}

}  // namespace
