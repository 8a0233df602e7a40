/*
 * Checks AppendHtmlEscaped on each markup character, and checks that a page far longer than one
 * flush block is written whole, in order, with its log texts converted and escaped.
 */
#include "airtally/exports/html_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "airtally/test_util.h"

namespace {

TEST(HtmlWriter, EscapesEveryMarkupCharacter) {
  const struct {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"&<>\"'", "&amp;&lt;&gt;&quot;&#39;"},
      {"<b>Rock & Roll</b>", "&lt;b&gt;Rock &amp; Roll&lt;/b&gt;"},
      {"it's \"x\"", "it&#39;s &quot;x&quot;"},
      {"end&", "end&amp;"},
  };
  for (const auto& c : cases) {
    // The "[" prefix shows that the text is appended to out rather than replacing it.
    std::string out = "[";
    AppendHtmlEscaped(c.text, &out);
    EXPECT_EQ(out, std::string("[") + c.escaped) << c.text;
  }
}

// A page much longer than what is written in one go comes out whole and in
// order, its log texts converted and escaped.
TEST(HtmlWriter, LongPagesComeOutWhole) {
  TempFolder folder;
  std::string path = folder.Path("page.html");
  HtmlWriter page;
  ASSERT_EQ(page.Open(path.c_str(), "windows-1252"), 0);
  std::string expected;
  page.Markup("<table>\n");
  expected += "<table>\n";
  // 4000 rows of about 60 bytes each is several times the 64 KiB flush block, so the file is
  // written in many blocks.
  for (int i = 0; i < 4000; ++i) {
    page.Text("Caf\xE9 & <" + std::to_string(i) + ">");
    page.Plain(std::to_string(i));
    // 61001 ms is written as 00:01:01.001.
    page.Seconds(61001);
    page.EndRow();
    expected += "<tr><td>Caf\xC3\xA9 &amp; &lt;" + std::to_string(i) + "&gt;</td><td>" +
                std::to_string(i) + "</td><td>00:01:01.001</td></tr>\n";
  }
  page.Markup("</table>\n");
  expected += "</table>\n";
  ASSERT_EQ(page.Close(), 0);
  EXPECT_TRUE(ReadFile(path) == expected);
}

}  // namespace
