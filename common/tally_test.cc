/*
 * Checks the sorted tally with a record that carries one field after its TallyHead: case-folded
 * matching and order, which trailing bytes a record keeps, and the sign of TallyCompare.
 */
#include "common/tally.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The songs report's record: the head and one further counter.
struct SongTally {
  TallyHead head;
  int32_t shortPlays;
};

TEST(Tally, CountsWithoutRegardToCase) {
  std::vector<SongTally> array(8);
  int count = 0;
  const char* texts[] = {"x", "X", "y", "x", "Abc", "aBC", "\xC9t\xE9", "\xE9t\xE9"};
  for (const char* text : texts) {
    SongTally key{{const_cast<char*>(text), 0}, 0};
    ASSERT_GE(TallyAdd(&key.head, array.data(), sizeof(SongTally), &count), 0) << text;
  }
  struct Expected {
    const char* text;
    int count;
  } expected[] = {{"Abc", 2}, {"x", 3}, {"y", 1}, {"\xC9t\xE9", 1}, {"\xE9t\xE9", 1}};
  ASSERT_EQ(5, count);
  for (int i = 0; i < count; ++i) {
    EXPECT_STREQ(expected[i].text, array[i].head.text) << "record " << i;
    EXPECT_EQ(expected[i].count, array[i].head.count) << "record " << i;
  }
  TallyFree(array.data(), sizeof(SongTally), count);
}

TEST(Tally, NewRecordTakesTrailingBytesFromKey) {
  std::vector<SongTally> array(4);
  int count = 0;
  std::string text = "song";
  SongTally key{{text.data(), 0}, 42};
  EXPECT_EQ(0, TallyAdd(&key.head, array.data(), sizeof(SongTally), &count));
  text[0] = 'S';  // the tally holds its own copy
  key.shortPlays = 7;
  // "Song" matches "song" regardless of case, so this finds record 0: its count becomes 2 and
  // shortPlays keeps 42, not 7.
  EXPECT_EQ(0, TallyAdd(&key.head, array.data(), sizeof(SongTally), &count));
  EXPECT_EQ(1, count);
  EXPECT_STREQ("song", array[0].head.text);
  EXPECT_EQ(2, array[0].head.count);
  EXPECT_EQ(42, array[0].shortPlays);
  TallyFree(array.data(), sizeof(SongTally), count);
}

TEST(Tally, Compare) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {{"abc", "ABC", 0}, {"a", "b", -1}, {"B", "a", 1}, {"ab", "a", 1},
               {"\xE9", "z", 1},  {"[", "a", -1}, {"[", "A", -1}};
  // '[' lies between 'A' and 'a', so its two cases show that letters fold down to lower case; only
  // the sign of the result is compared.
  for (const Case& c : cases) {
    int r = TallyCompare(c.a, c.b);
    EXPECT_EQ(c.sign, (r > 0) - (r < 0)) << c.a << " vs " << c.b;
  }
}

}  // namespace
