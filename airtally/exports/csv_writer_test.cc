#include "airtally/exports/csv_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "airtally/test_util.h"
#include "common/text_util.h"

namespace {

// One row of fields through a writer; the file's bytes.
std::string Row(const CsvFormat& format, std::initializer_list<std::string> texts) {
  TempFolder folder;
  std::string path = folder.Path("row.csv");
  CsvWriter csv;
  EXPECT_EQ(csv.Open(path.c_str(), format), 0);
  for (const std::string& t : texts) csv.Text(t);
  csv.Seconds(205500);
  csv.EndRow();
  EXPECT_EQ(csv.Close(), 0);
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(CsvWriter, QuotesOnlyWhatNeedsIt) {
  CsvFormat comma;
  CsvFormat semicolon;
  semicolon.delimiter = ';';
  CsvFormat utf8;
  utf8.utf8 = true;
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
  };
  for (const auto& c : cases) EXPECT_EQ(Row(c.format, c.fields), c.row) << c.name;
}

TEST(CsvWriter, RefusesWhatItCannotDo) {
  TempFolder folder;
  CsvFormat unknown;
  unknown.utf8 = true;
  CopyText(unknown.logEncoding, "no-such-code-page");
  CsvWriter csv;
  EXPECT_EQ(csv.Open(folder.Path("x.csv").c_str(), unknown), -2);
  EXPECT_EQ(csv.Open(folder.Path("missing/x.csv").c_str(), CsvFormat()), -1);
}

}  // namespace
