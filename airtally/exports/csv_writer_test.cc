/*
 * Tests the CSV writer by writing rows into files in a temporary folder and comparing the bytes on
 * disk. The cases cover which fields get quoted and how, conversion to UTF-8, formula-like texts,
 * rows past the flush size, and Open's error returns. They also check that the dates, times and
 * seconds written straight into the buffer match what Plain writes. Each row that Row builds ends
 * with the seconds of 205500 ms, which shows the decimal mark in use.
 */
#include "airtally/exports/csv_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "airtally/test_util.h"
#include "common/text_util.h"
#include "common/time_text.h"

namespace {

// The bytes of a file as they are on disk (CR LF kept on every system).
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One row of fields through a writer; the file's bytes.
std::string Row(const CsvFormat& format, std::initializer_list<std::string> texts) {
  TempFolder folder;
  std::string path = folder.Path("row.csv");
  CsvWriter csv;
  EXPECT_EQ(csv.Open(path.c_str(), format), 0);
  for (const std::string& t : texts) csv.Text(t);
  // 205500 ms is written as "205.500", or as "205,500" when the delimiter is ';'.
  csv.Seconds(205500);
  csv.EndRow();
  EXPECT_EQ(csv.Close(), 0);
  return Bytes(path);
}

TEST(CsvWriter, QuotesOnlyWhatNeedsIt) {
  CsvFormat comma;
  CsvFormat semicolon;
  // With ';' as the delimiter, a comma in a text needs no quotes and the seconds take a decimal
  // comma.
  semicolon.delimiter = ';';
  CsvFormat utf8;
  utf8.utf8 = true;
  // The long cases are 16 bytes or more, so a quoting byte can land in Scan's eight-byte words as
  // well as in its tail. In "0123456789abcdef," the comma is the seventeenth byte, left over after
  // two words, while in "01234567\n89abcdefgh" the line feed is the first byte of the second word.
  const struct {
    const char* name;
    const CsvFormat& format;
    std::initializer_list<std::string> fields;
    std::string row;
  } cases[] = {
      {"plain", comma, {"a", "", "b c"}, "a,,b c,205.500\r\n"},
      {"comma, quote, line breaks",
       comma,
       {"x,y", "say \"hi\"", "a\nb", "c\rd"},
       "\"x,y\",\"say \"\"hi\"\"\",\"a\nb\",\"c\rd\",205.500\r\n"},
      {"semicolon", semicolon, {"x,y", "x;y"}, "x,y;\"x;y\";205,500\r\n"},
      {"bytes as they are", comma, {"Caf\xE9 \x80"}, "Caf\xE9 \x80,205.500\r\n"},
      {"Windows-1252 to UTF-8", utf8, {"Caf\xE9 \x80"}, "Caf\xC3\xA9 \xE2\x82\xAC,205.500\r\n"},
      // Longer texts, with what matters at their start, in their middle and in
      // their last bytes.
      {"long plain texts", comma, {"The Quiet Harbour - Endless River", "0123456789abcdef"},
       "The Quiet Harbour - Endless River,0123456789abcdef,205.500\r\n"},
      {"a comma, a quote or a line break anywhere",
       comma,
       {"0123456789abcdef,", "0123456789\"abcdef", "01234567\n89abcdefgh", "0123456789abcde\r",
        ",0123456789abcdef0123456789abcdef", "0123456789abcdef0123456789abcd,ef"},
       "\"0123456789abcdef,\",\"0123456789\"\"abcdef\",\"01234567\n89abcdefgh\","
       "\"0123456789abcde\r\",\",0123456789abcdef0123456789abcdef\","
       "\"0123456789abcdef0123456789abcd,ef\",205.500\r\n"},
      {"a semicolon in a long text", semicolon, {"0123456789;abcdef", "0123456789,abcdef"},
       "\"0123456789;abcdef\";0123456789,abcdef;205,500\r\n"},
      {"converted from past the start, quoted after conversion",
       utf8,
       {"0123456789 Caf\xE9", "0123456789 Caf\xE9, \"x\""},
       "0123456789 Caf\xC3\xA9,\"0123456789 Caf\xC3\xA9, \"\"x\"\"\",205.500\r\n"},
      {"formula-like texts shown as text", comma, {"=SUM(1,2)", "-5", "@x \"y\""},
       "\"'=SUM(1,2)\",'-5,\"'@x \"\"y\"\"\",205.500\r\n"},
      {"formula-like after conversion", utf8, {"+\xE9t\xE9 0123456789"},
       "'+\xC3\xA9t\xC3\xA9 0123456789,205.500\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Row(c.format, c.fields), c.row) << c.name;
}

TEST(CsvWriter, RawTextsStayAsTheyAre) {
  CsvFormat raw;
  raw.raw = true;
  // Without the apostrophe, "-5" stays bare and "=SUM(1,2)" is quoted only because of its comma.
  EXPECT_EQ(Row(raw, {"=SUM(1,2)", "-5"}), "\"=SUM(1,2)\",-5,205.500\r\n");
}

// Rows past the size written in one go, and a field longer than it: the file
// holds every row in order.
TEST(CsvWriter, ManyRowsAndLongFieldsComeOutWhole) {
  TempFolder folder;
  std::string path = folder.Path("many.csv");
  CsvFormat utf8;
  utf8.utf8 = true;
  // bom adds the three-byte mark that expected starts with.
  utf8.bom = true;
  CsvWriter csv;
  ASSERT_EQ(csv.Open(path.c_str(), utf8), 0);
  std::string expected = "\xEF\xBB\xBF";
  // 5000 rows of roughly 40 bytes each pass kFlushAt several times, so the file is written in
  // several blocks.
  for (int i = 0; i < 5000; ++i) {
    std::string n = std::to_string(i);
    std::string text = "Artist " + n + " - Title, \"" + n + "\" \xE9";
    csv.Text(text);
    csv.Plain(n);
    csv.EndRow();
    // Each text is quoted for its comma and quotes, its quotes are doubled and its 0xE9 byte
    // becomes 0xC3 0xA9; the number stays bare.
    expected += "\"Artist " + n + " - Title, \"\"" + n + "\"\" \xC3\xA9\"," + n + "\r\n";
  }
  // One field far larger than the buffer forces Grow. Its quote at index 150000 comes out doubled,
  // which is why the first part of expected runs to 150001 and a second quote follows.
  std::string longText(200000, 'x');
  longText[150000] = '"';
  csv.Text(longText);
  csv.EndRow();
  expected += "\"" + longText.substr(0, 150001) + "\"" + longText.substr(150001) + "\"\r\n";
  ASSERT_EQ(csv.Close(), 0);
  EXPECT_TRUE(Bytes(path) == expected);
}

// The dates, times and seconds written straight into the rows are the bytes
// that Plain gives their texts, for every delimiter: quoted when the
// delimiter is one of their digits or marks.
TEST(CsvWriter, MadeCellsAsPlainWritesTheirTexts) {
  // The first two days are the same, so the second Date call reuses the cached day text; day 0 and
  // a leap day are included too.
  const uint32_t days[] = {static_cast<uint32_t>(ParseDate("1/1/2001")),
                          static_cast<uint32_t>(ParseDate("1/1/2001")),
                          static_cast<uint32_t>(ParseDate("31/12/2001")), 0,
                          static_cast<uint32_t>(ParseDate("29/2/2004"))};
  // Runs from zero and a value under one second up to 86399999, the last millisecond of a day, and
  // on to values past one day such as 360000000 (100 hours).
  const uint64_t times[] = {0, 999, 61001, 86399999, 360000000, 123456789012ull};
  // '.', ':', '-', '1' and '0' make MadeCellsQuoted true, which sends Date, Clock and Seconds
  // through Plain. ',', ';' and tab take the direct path, with ';' also switching to the decimal
  // comma.
  for (char delimiter : {',', ';', '\t', '.', ':', '-', '1', '0'}) {
    CsvFormat format;
    format.delimiter = delimiter;
    TempFolder folder;
    std::string made = folder.Path("made.csv"), plain = folder.Path("plain.csv");
    CsvWriter a, b;
    ASSERT_EQ(a.Open(made.c_str(), format), 0);
    ASSERT_EQ(b.Open(plain.c_str(), format), 0);
    for (uint32_t day : days) {
      char date[16];
      a.Date(day);
      b.Plain(IsoDateText(day, date));
      for (uint64_t ms : times) {
        char clock[32], seconds[48];
        a.Clock(ms);
        b.Plain(ClockText(ms, clock));
        a.Seconds(ms);
        // Builds the seconds text the way Seconds formats it: 61001 becomes "61.001", or "61,001"
        // when the delimiter is ';'.
        std::snprintf(seconds, sizeof seconds, "%llu%c%03llu",
                      static_cast<unsigned long long>(ms / 1000u), delimiter == ';' ? ',' : '.',
                      static_cast<unsigned long long>(ms % 1000u));
        b.Plain(seconds);
      }
      a.EndRow();
      b.EndRow();
    }
    ASSERT_EQ(a.Close(), 0);
    ASSERT_EQ(b.Close(), 0);
    EXPECT_EQ(Bytes(made), Bytes(plain)) << "delimiter " << delimiter;
  }
}

TEST(CsvWriter, RefusesWhatItCannotDo) {
  TempFolder folder;
  CsvFormat unknown;
  unknown.utf8 = true;
  CopyText(unknown.logEncoding, "no-such-code-page");
  CsvWriter csv;
  // An unknown code page is refused before any file is created.
  EXPECT_EQ(csv.Open(folder.Path("x.csv").c_str(), unknown), -2);
  // A path inside a folder that does not exist cannot be created.
  EXPECT_EQ(csv.Open(folder.Path("missing/x.csv").c_str(), CsvFormat()), -1);
}

}  // namespace
