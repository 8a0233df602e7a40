// The stack dump of internal-error reports on Windows: module and offset per frame.
#include "platform/backtrace.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

__attribute__((noinline)) int CaptureFromHere(char (*lines)[kBacktraceLineSize], int max) {
  return CaptureBacktrace(lines, max);
}

TEST(BacktraceWin32, FramesNameTheModule) {
  char lines[4][kBacktraceLineSize];
  int n = CaptureFromHere(lines, 4);
  ASSERT_GE(n, 1);
  ASSERT_LE(n, 4);
  for (int i = 0; i < n; ++i) {
    EXPECT_NE(nullptr, std::strstr(lines[i], "+0x")) << lines[i];
  }
  EXPECT_EQ(0, std::strncmp(lines[0], "platform_win32_test.exe+0x", 26)) << lines[0];
  EXPECT_EQ(0, CaptureBacktrace(lines, 0));
}

}  // namespace
