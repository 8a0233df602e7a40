/*
 * Checks the code-page table against hand-written expectations, against the system converter where
 * one exists, and checks that UTF-8 cleaning replaces each bad byte with U+FFFD while keeping
 * valid multi-byte letters whole.
 */
#include "common/cp1252.h"

#include <gtest/gtest.h>

#include <string>

#if !defined(_WIN32)
#include "platform/text_convert.h"
#endif

namespace {

TEST(Cp1252, ConvertsToUtf8) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"plain ASCII, \"quoted\"", "plain ASCII, \"quoted\""},
      {"\x80 \x8A\x9A \xE9\xFF", "\xE2\x82\xAC \xC5\xA0\xC5\xA1 \xC3\xA9\xC3\xBF"},  // € Š š é ÿ
      {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},  // undefined: kept
  };
  for (const auto& c : cases) {
    std::string out;
    AppendCp1252AsUtf8(c.in, std::char_traits<char>::length(c.in), &out);
    EXPECT_EQ(out, c.out) << c.in;
  }
}

#if !defined(_WIN32)
// Every defined byte agrees with the system's converter.
TEST(Cp1252, AgreesWithTheSystemConverter) {
  TextConverter system;
  ASSERT_EQ(system.Open("CP1252"), 0);
  for (int b = 0x80; b <= 0xFF; ++b) {
    // These five bytes are skipped because the table keeps them as control characters of the same
    // number, which the first test checks.
    if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) continue;
    char byte = static_cast<char>(b);
    std::string ours, theirs;
    AppendCp1252AsUtf8(&byte, 1, &ours);
    system.Convert(&byte, 1, &theirs);
    EXPECT_EQ(ours, theirs) << "byte " << b;
  }
}
#endif

TEST(Cp1252, InvalidUtf8IsReplaced) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"Zpr\xC3\xA1vy_\xC4\x8D", "Zpr\xC3\xA1vy_\xC4\x8D"},
      {"a\xE9"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xE4\xB8", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // cut short at the end
      {"\xF0\x9F\x8E\x8D", "\xF0\x9F\x8E\x8D"},
  };
  for (const auto& c : cases) {
    std::string out;
    // For "\xE4\xB8", E4 needs three bytes but only two remain, so it becomes one U+FFFD; B8 alone
    // has no lead byte and becomes a second one.
    AppendValidUtf8(c.in.data(), c.in.size(), &out);
    EXPECT_EQ(out, c.out) << c.in;
  }
}

}  // namespace
