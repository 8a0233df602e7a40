/*
 * Checks that the helpers cut to one less than the capacity, terminate the result and report true
 * only when text was dropped.
 */
#include "common/text_util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextUtil, CopiesAreCutAndTerminated) {
  struct Case {
    const char* src;
    size_t capacity;
    const char* result;
    bool cut;
  } cases[] = {
      {"abc", 4, "abc", false}, {"abcd", 4, "abc", true}, {"", 1, "", false},
      {"a", 1, "", true},       {nullptr, 4, "", false},
  };
  for (const Case& c : cases) {
    // Filled with 'z' beforehand, so a missing terminator or stray byte shows.
    char buffer[8] = "zzzzzzz";
    EXPECT_EQ(c.cut, CopyText(buffer, c.capacity, c.src)) << (c.src ? c.src : "(null)");
    EXPECT_STREQ(c.result, buffer) << (c.src ? c.src : "(null)");
  }
  char none[1] = {'q'};
  // Capacity 0 leaves the byte alone yet reports the cut.
  EXPECT_TRUE(CopyText(none, 0, "x"));
  EXPECT_EQ('q', none[0]);
}

TEST(TextUtil, AppendAndFormat) {
  char buffer[8] = "ab";
  EXPECT_FALSE(AppendText(buffer, sizeof buffer, "cd"));
  // Only "efg" fits behind "abcd" in 8 bytes.
  EXPECT_TRUE(AppendText(buffer, sizeof buffer, "efgh"));
  EXPECT_STREQ("abcdefg", buffer);
  EXPECT_FALSE(FormatText(buffer, sizeof buffer, "%d", 1234567));
  EXPECT_TRUE(FormatText(buffer, sizeof buffer, "%d", 12345678));
  EXPECT_STREQ("1234567", buffer);
}

}  // namespace
