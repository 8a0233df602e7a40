/*
 * Table-driven checks of the field functions: each case formats or parses one stored value, or
 * compares two, and states the text, bytes or sign it expects. Stored values are built
 * little-endian by Le, Bytes and Double, matching how records hold them. The Choice and Custom
 * cases use the songs database's format table and bitrate callback, so those are checked too.
 * Parse cases start from a field filled with 0xAA, which shows both what a parse writes and that a
 * failed parse writes nothing.
 */
#include "recdb/field_types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "recdb/songs_database.h"

namespace {

// A descriptor with id 1 at offset 0; size defaults to 12 and matters here only as the Chars
// length limit.
FieldDescriptor Field(FieldType type, int size = 12, FieldExtra extra = {.none = nullptr}) {
  return {1, type, 0, size, 0, 0, 0, extra};
}

// The low n bytes of v, least significant first; Le(0xFFFB, 2) gives {0xFB, 0xFF}, the stored form
// of -5.
std::vector<uint8_t> Le(uint64_t v, size_t n) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
  return b;
}
// The text's bytes without its terminator.
std::vector<uint8_t> Bytes(const char* s) { return {s, s + std::strlen(s)}; }
// The eight little-endian bytes of the double's bit pattern, the way Amount stores it.
std::vector<uint8_t> Double(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  return Le(bits, 8);
}

// Two two-character groups around a slash, so the stored value holds four bytes.
const FieldExtra kMask{.mask = "cc/cc"};
const FieldExtra kChoices{.choices = kSongFileFormats};
const FieldExtra kBitrate{.callback = SongBitrateCallback};

TEST(FieldTextTest, FormatsStoredValues) {
  struct Case {
    const char* name;
    FieldDescriptor field;
    std::vector<uint8_t> stored;
    bool computed;
    const char* text;
  } cases[] = {
      {"chars trims blanks", Field(FieldType::Chars, 4), Bytes("AB  "), false, "AB"},
      {"masked with blank", Field(FieldType::Masked, 5, kMask), Bytes("1 05"), false, "1/05"},
      {"masked full", Field(FieldType::Masked, 5, kMask), Bytes("1205"), false, "12/05"},
      {"masked blanks read empty", Field(FieldType::Masked, 5, kMask), Bytes("    "), false, ""},
      {"short", Field(FieldType::Short), Le(0xFFFB, 2), false, "-5"},
      {"short zero", Field(FieldType::Short), Le(0, 2), false, "0"},
      {"short or blank zero", Field(FieldType::ShortOrBlank), Le(0, 2), false, ""},
      {"short or blank", Field(FieldType::ShortOrBlank), Le(0xFFFB, 2), false, "-5"},
      {"long", Field(FieldType::Long), Le(0x80000000u, 4), false, "-2147483648"},
      {"long or blank zero", Field(FieldType::LongOrBlank), Le(0, 4), false, ""},
      {"long alt", Field(FieldType::LongAlt), Le(42, 4), false, "42"},
      {"byte", Field(FieldType::Byte), Le(0xFF, 1), false, "-1"},
      {"byte or blank zero", Field(FieldType::ByteOrBlank), Le(0, 1), false, ""},
      {"date", Field(FieldType::Date), Le(44391, 2), false, "16/7/2002"},
      {"date empty", Field(FieldType::Date), Le(0, 2), false, ""},
      {"date error", Field(FieldType::Date), Le(65535, 2), false, "#ERROR#"},
      {"time of day", Field(FieldType::TimeOfDay), Le(751, 2), false, "12:30"},
      {"duration hms", Field(FieldType::DurationHms), Le(3723005, 4), false, "1:02:03.004"},
      {"duration ms", Field(FieldType::DurationMs), Le(83501, 4), false, "1:23.500"},
      {"duration ms computed", Field(FieldType::DurationMs), Le(205501, 4), true, "3:26"},
      {"duration sec", Field(FieldType::DurationSec), Le(4201, 4), false, "4.200"},
      {"duration sec computed", Field(FieldType::DurationSec), Le(4201, 4), true, "4"},
      {"duration error", Field(FieldType::DurationMs), Le(0xFFFFFFFFu, 4), false, "#ERROR#"},
      {"choice empty", Field(FieldType::Choice, 12, kChoices), Le(0, 1), false, ""},
      {"choice", Field(FieldType::Choice, 12, kChoices), Le(10, 1), false, "MPEG L2-44SP"},
      {"choice past the table", Field(FieldType::Choice, 12, kChoices), Le(64, 1), false, ""},
      {"custom bitrate", Field(FieldType::Custom, 4, kBitrate), Le(16, 1), false, "128"},
      {"custom bitrate zero", Field(FieldType::Custom, 4, kBitrate), Le(0, 1), false, ""},
      {"hundredths", Field(FieldType::Hundredths), Le(12345, 2), false, "123.45"},
      {"amount", Field(FieldType::Amount), Double(1234567.0), false, "1,234,567"},
  };
  for (const Case& c : cases) {
    // Filled in advance, so a case where nothing is written still fails its expectation.
    char text[kFieldTextSize] = "untouched";
    // The width equals the stored size, so every stored byte lies inside the field.
    FormatFixedFieldText(c.field, {c.stored.data(), c.stored.size()}, c.stored.size(), c.computed,
                         text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.name;
  }
}

TEST(FieldTextTest, ParsesTexts) {
  struct Case {
    const char* name;
    FieldDescriptor field;
    size_t width;
    const char* text;
    int ok;
    std::vector<uint8_t> stored;  // after parsing into a field of 0xAA bytes
  } cases[] = {
      {"chars pads", Field(FieldType::Chars, 4), 4, "AB", 1, Bytes("AB  ")},
      {"chars cuts", Field(FieldType::Chars, 4), 4, "ABCDEF", 1, Bytes("ABCD")},
      {"chars empty", Field(FieldType::Chars, 1), 1, "", 1, Bytes(" ")},
      {"masked short part", Field(FieldType::Masked, 5, kMask), 4, "1/05", 1, Bytes("1 05")},
      {"masked full", Field(FieldType::Masked, 5, kMask), 4, "12/05", 1, Bytes("1205")},
      {"masked empty", Field(FieldType::Masked, 5, kMask), 4, "", 1, Bytes("    ")},
      {"short", Field(FieldType::Short), 2, "  -5x", 1, Le(0xFFFB, 2)},
      {"short keeps low bits", Field(FieldType::Short), 2, "65537", 1, Le(1, 2)},
      {"short without digits", Field(FieldType::ShortOrBlank), 2, "abc", 1, Le(0, 2)},
      {"long", Field(FieldType::Long), 4, "+123456", 1, Le(123456, 4)},
      {"byte keeps low bits", Field(FieldType::Byte), 1, "300", 1, Le(44, 1)},
      {"date", Field(FieldType::Date), 2, "16/7/02", 1, Le(44391, 2)},
      {"date empty", Field(FieldType::Date), 2, "", 1, Le(0, 2)},
      {"date invalid", Field(FieldType::Date), 2, "31/4/2002", 0, Le(0xAAAA, 2)},
      {"time pm", Field(FieldType::TimeOfDay), 2, "12:30 PM", 1, Le(751, 2)},
      {"time invalid", Field(FieldType::TimeOfDay), 2, "24:00", 0, Le(0xAAAA, 2)},
      {"duration", Field(FieldType::DurationMs), 4, "1:23.5", 1, Le(83501, 4)},
      {"duration invalid", Field(FieldType::DurationSec), 4, "0:60", 0, Le(0xAAAAAAAA, 4)},
      {"choice any case", Field(FieldType::Choice, 12, kChoices), 1, "mpeg l2-44sp", 1, Le(10, 1)},
      {"choice empty", Field(FieldType::Choice, 12, kChoices), 1, "", 1, Le(0, 1)},
      {"choice unknown", Field(FieldType::Choice, 12, kChoices), 1, "FLAC", 0, Le(0xAA, 1)},
      {"custom bitrate", Field(FieldType::Custom, 4, kBitrate), 1, "128", 1, Le(16, 1)},
      {"custom bitrate empty", Field(FieldType::Custom, 4, kBitrate), 1, "", 1, Le(0, 1)},
      {"hundredths", Field(FieldType::Hundredths), 2, "-300.00", 1, Le(0x10000 - 30000, 2)},
      {"hundredths too big", Field(FieldType::Hundredths), 2, "300.01", 0, Le(0xAAAA, 2)},
      {"hundredths empty", Field(FieldType::Hundredths), 2, "", 1, Le(0, 2)},
      {"amount", Field(FieldType::Amount), 8, "1,234.5", 1, Double(1234.5)},
      {"text stores nothing", Field(FieldType::Text), 2, "abc", 1, Le(0xAAAA, 2)},
  };
  for (const Case& c : cases) {
    // Bytes the parse does not write keep 0xAA; this is how the failure cases show that nothing
    // was stored.
    std::vector<uint8_t> value(c.width, 0xAA);
    EXPECT_EQ(ParseFixedFieldText(c.field, value.data(), value.size(), c.text), c.ok) << c.name;
    EXPECT_EQ(value, c.stored) << c.name;
  }
}

// "1/" keeps its digit and stays; " / " has no digit and becomes empty; without the rule only
// trailing blanks go and the leading blank stays.
TEST(FieldTextTest, TrimKeepsDigitsOnlyWithTheRule) {
  char a[] = "1/   ";
  TrimFieldText(a, true);
  EXPECT_STREQ(a, "1/");
  char b[] = " / ";
  TrimFieldText(b, true);
  EXPECT_STREQ(b, "");
  char c[] = " ab  ";
  TrimFieldText(c, false);
  EXPECT_STREQ(c, " ab");
}

TEST(FieldCompareTest, OrdersEachType) {
  struct Case {
    const char* name;
    FieldType type;
    std::vector<uint8_t> a, b;
    int sign;
  } cases[] = {
      {"text ignores case", FieldType::Text, Bytes("ab"), Bytes("AB"), 0},
      {"text letters", FieldType::Text, Bytes("abc"), Bytes("ABD"), -1},
      {"text prefix is smaller", FieldType::Text, Bytes("ab"), Bytes("abc"), -1},
      {"text empty", FieldType::Text, Bytes(""), Bytes("a"), -1},
      {"chars ignore case", FieldType::Chars, Bytes("Ab "), Bytes("aB "), 0},
      {"short signed", FieldType::Short, Le(0xFFFF, 2), Le(1, 2), -1},
      {"hundredths signed", FieldType::Hundredths, Le(0x8AD0, 2), Le(0, 2), -1},
      {"long signed", FieldType::Long, Le(0x80000000u, 4), Le(0x7FFFFFFF, 4), -1},
      {"duration", FieldType::DurationMs, Le(1001, 4), Le(1000, 4), 1},
      {"byte signed", FieldType::Byte, Le(0xFF, 1), Le(1, 1), -1},
      {"date unsigned", FieldType::Date, Le(65535, 2), Le(1, 2), 1},
      {"time unsigned", FieldType::TimeOfDay, Le(2, 2), Le(1, 2), 1},
      {"choice unsigned", FieldType::Choice, Le(200, 1), Le(1, 1), 1},
      {"amount", FieldType::Amount, Double(-1.5), Double(2.0), -1},
  };
  for (const Case& c : cases) {
    // a's size is passed as the width; the Text cases, whose two values differ in length, do not
    // use it.
    int r = CompareFieldValues(c.type, {c.a.data(), c.a.size()}, {c.b.data(), c.b.size()},
                               c.a.size());
    // (r > 0) - (r < 0) reduces any result to -1, 0 or 1.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.name;
    // Swapping the operands must flip the sign, so each case also checks that the order is
    // antisymmetric.
    int back = CompareFieldValues(c.type, {c.b.data(), c.b.size()}, {c.a.data(), c.a.size()},
                                  c.a.size());
    EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.name << " (swapped)";
  }
}

TEST(FieldTypesTest, FileFormatNames) {
  // The table has 63 names; the indexes below count from 1, as stored Choice values do.
  ASSERT_EQ(CountChoices(kSongFileFormats), 63);
  struct Case {
    int index;
    const char* name;
  } cases[] = {{1, "INVALID FMT"},  {2, "NOT CREATED"},  {7, "INVALID FMT"},
               {8, "MPEG L2-32S"},  {10, "MPEG L2-44SP"}, {15, "MPEG L2-48J"},
               {26, "WAVE-44S"},    {28, "WAVE-32S"},     {32, "INVALID FMT"},
               {39, "INVALID FMT"}, {40, "MPEG L2-32M"},  {44, "MPEG L2-32M"},
               {63, "WAVE-48M"}};
  // A stored choice k shows name k - 1, hence the index shift.
  for (const Case& c : cases) EXPECT_STREQ(kSongFileFormats[c.index - 1], c.name) << c.index;
}

}  // namespace
