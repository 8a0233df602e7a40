/*
 * Tests of the catalogue hooks, run against a temporary folder. SetUp writes one day log with
 * three songs, and MakeCatalogue saves a Songs.db beside it. Plays then runs the whole songs
 * report for a choice of fields and gathers its play texts. Other tests call CatalogueDescribeSong
 * directly on an opened catalogue. The message box hook records each box in g_boxes, so a test can
 * check that a load showed nothing, or showed just one error.
 */
#include "airtally/catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "airtally/report_settings.h"
#include "airtally/songs_report.h"
#include "airtally/test_util.h"
#include "common/text_util.h"
#include "platform/ui_hooks.h"
#include "recdb/songs_database.h"

namespace {

constexpr int kDay = 44391;  // 16/7/2002, file 16072002.log

// Captions and texts of the message boxes shown since SetUp, in order, each kept as "caption:
// text".
std::vector<std::string> g_boxes;
int RecordBox(const char* text, const char* caption, unsigned) {
  g_boxes.push_back(std::string(caption) + ": " + text);
  return 1;
}

class CatalogueTest : public ::testing::Test {
 protected:
  // The log has three songs, each started and ended: one whose file the catalogue holds, one whose
  // file it does not find, and one with no " (File " part at all.
  void SetUp() override {
    g_boxes.clear();
    SetMessageBoxHook(RecordBox);
    WriteFile(folder_.Path("16072002.log"),
              "10:00:00.000   Title (File a.mp2, 3:20): Song started\r\n"
              "10:03:20.000   Title (File a.mp2, 3:20): Song ended\r\n"
              "10:04:00.000   Other (File missing.mp2, 1:00): Song started\r\n"
              "10:05:00.000   Other (File missing.mp2, 1:00): Song ended\r\n"
              "10:06:00.000   Plain song: Song started\r\n"
              "10:07:00.000   Plain song: Song ended\r\n");
  }
  void TearDown() override {
    // The catalogue and the memory of described songs are global, so a test that stops early must
    // not leave them open for the next one.
    CloseCatalogue();
    SetMessageBoxHook(nullptr);
  }

  // Songs.db with the song a.mp2 (and a CD song b.mp2, left out of view 2).
  void MakeCatalogue() {
    // Record 0 stores its file as "A.MP2" while the log names "a.mp2"; the expected texts rely on
    // the lookup matching them. Record 1, missing.mp2 with media "B", is expected not to be found,
    // so its play keeps its logged text.
    SongsDatabase db(nullptr);
    ASSERT_EQ(db.AddRecord(), 0);
    ASSERT_EQ(db.SetFieldText(0, 0, kSongFile, "A.MP2"), 0);
    ASSERT_EQ(db.SetFieldText(0, 0, kSongMedia, "C"), 0);
    ASSERT_EQ(db.SetFieldText(0, 0, kSongCompilation, "Best of"), 0);
    ASSERT_EQ(db.SetFieldText(0, 0, kSongMusic, "Smith"), 0);
    ASSERT_EQ(db.SetFieldText(0, 0, kSongLyrics, "Jones"), 0);
    ASSERT_EQ(db.SetFieldText(0, 0, kSongType, "Rock"), 0);
    ASSERT_EQ(db.SetFieldText(0, 0, kSongMiscInfo, "Remastered"), 0);
    ASSERT_EQ(db.AddRecord(), 0);
    ASSERT_EQ(db.SetFieldText(0, 1, kSongFile, "missing.mp2"), 0);
    ASSERT_EQ(db.SetFieldText(0, 1, kSongMedia, "B"), 0);
    ASSERT_EQ(db.Save(folder_.Path("Songs.db").c_str(), 0), 0);
  }

  // Makes the catalogue and opens it for File and Type; *s the settings.
  void OpenMadeCatalogue(ReportSettings* s) {
    MakeCatalogue();
    *s = WholeDaySettings();
    CopyText(s->DataFolder, folder_.Path().c_str());
    s->DumpFields = kDumpFile | kDumpType;
    OpenCatalogue(*s);
    ASSERT_TRUE(CatalogueIsOpen());
  }

  // The play lines of the report for these DumpFields.
  std::string Plays(int dumpFields) {
    ReportSettings s = WholeDaySettings();
    CopyText(s.DataFolder, folder_.Path().c_str());
    s.DumpFields = dumpFields;
    EXPECT_EQ(RunSongsReport(s, folder_.Path().c_str(), folder_.Path("songs.txt").c_str(), kDay,
                             kDay),
              0);
    EXPECT_FALSE(CatalogueIsOpen());
    std::string report = ReadFile(folder_.Path("songs.txt"));
    std::string plays;
    size_t at = 0;
    // Each play line holds two tabs; the text after the second one, up to the line end, is the
    // song text. The texts are joined with "|".
    while ((at = report.find("\t", at)) != std::string::npos) {
      at = report.find('\t', at + 1);  // after the duration
      size_t end = report.find('\n', at);
      plays += report.substr(at + 1, end - at - 1) + "|";
      // Stops after the play that is followed by two empty lines and a line starting with "T", so
      // lines after the plays are not gathered.
      if (report.compare(end, 4, "\n\n\nT") == 0) break;
      at = end;
    }
    return plays;
  }

  TempFolder folder_;
};

// Without kDumpFile, the logged " (File a.mp2, 3:20" is cut back to " (" and the fields follow it.
// Misc has an empty label, so only its value appears.
TEST_F(CatalogueTest, AddsEachSelectedField) {
  MakeCatalogue();
  struct Case {
    int dumpFields;
    const char* title;  // the text of a.mp2's play
  } cases[] = {
      {kDumpFile, "Title (File a.mp2, 3:20)"},
      {kDumpFile | kDumpCompilation, "Title (File a.mp2, 3:20; Compilation Best of)"},
      {kDumpMusic | kDumpType, "Title (Music Smith; Type Rock)"},
      {kDumpLyrics, "Title (Lyrics Jones)"},
      {kDumpMisc, "Title (Remastered)"},
      {kDumpFile | kDumpCompilation | kDumpMusic | kDumpLyrics | kDumpType | kDumpMisc,
       "Title (File a.mp2, 3:20; Compilation Best of; Music Smith; Lyrics Jones; Type Rock; "
       "Remastered)"},
  };
  for (const Case& c : cases) {
    // A song the catalogue does not hold on line keeps its logged text.
    EXPECT_EQ(Plays(c.dumpFields),
              std::string(c.title) + "|Other (File missing.mp2, 1:00)|Plain song|")
        << c.dumpFields;
  }
  // Every case loaded the catalogue without a message box.
  EXPECT_TRUE(g_boxes.empty());
}

// Builds a catalogue file by hand whose record holds a three-character raw field. It reads back as
// "SES" only because DescribeFromCatalogue zeroes the room behind the value.
TEST_F(CatalogueTest, OlderCatalogueGivesThreeCharacterMisc) {
  std::vector<std::string> texts(8);
  texts[7] = "a.mp2";
  std::vector<uint8_t> record(61 + 16, 0);
  for (int k = 0; k < 8; ++k) {
    uint16_t end = static_cast<uint16_t>(77 + (k == 7 ? 5 : 0));
    record[61 + 2 * k] = static_cast<uint8_t>(end);
    record[62 + 2 * k] = static_cast<uint8_t>(end >> 8);
  }
  record.insert(record.end(), {'a', '.', 'm', 'p', '2'});
  record[0] = static_cast<uint8_t>(record.size());
  record[9] = 'S';
  record[10] = 'E';
  record[11] = 'S';
  record[45] = 'C';
  std::vector<uint8_t> image(80, 0);
  std::string magic = "RXDB 1.0";
  std::string type = "Orvo Songs 1.0";
  std::copy(magic.begin(), magic.end(), image.begin());
  std::copy(type.begin(), type.end(), image.begin() + 10);
  image[32] = 1;
  image[36] = static_cast<uint8_t>(record.size());
  image[56] = 80;
  image.insert(image.end(), {0, 0, 0, 0});
  image.insert(image.end(), record.begin(), record.end());
  WriteFile(folder_.Path("Songs.db"), std::string(image.begin(), image.end()));
  EXPECT_EQ(Plays(kDumpMisc | kDumpFile), "Title (File a.mp2, 3:20; SES)|Other (File missing.mp2, 1:00)|Plain song|");
  EXPECT_TRUE(g_boxes.empty());
}

// With no Songs.db, the load shows one error box and the report is written with the plain texts.
TEST_F(CatalogueTest, MissingCatalogueIsReportedAndTheReportGoesOn) {
  EXPECT_EQ(Plays(kDumpCompilation), "Title|Other|Plain song|");
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "Error: File not found");
  // Only "File": no catalogue is opened, so nothing is reported.
  g_boxes.clear();
  // DumpFields of only kDumpFile: OpenCatalogue returns before loading anything, so no box is
  // shown.
  EXPECT_EQ(Plays(kDumpFile), "Title (File a.mp2, 3:20)|Other (File missing.mp2, 1:00)|Plain song|");
  EXPECT_TRUE(g_boxes.empty());
}

// Calls made with a kDescribedSongSize buffer, one per name, so each of these names is also
// remembered.
TEST_F(CatalogueTest, DescribesOddNames) {
  ReportSettings s;
  ASSERT_NO_FATAL_FAILURE(OpenMadeCatalogue(&s));
  struct Case {
    const char* name;
    const char* text;
  } cases[] = {
      {"Title (File a.mp2)", "Title (File a.mp2; Type Rock)"},
      // Without a comma the last character is taken for the parenthesis; it is
      // dropped only when it is one.
      {"Title (File a.mp2x", "Title (File a.mp2x; Type Rock)"},
      {"Title (File a.mp2)x", "Title (File a.mp2)x"},        // not found: unchanged
      {"Title (File ", "Title (File "},                       // nothing to look up
      {"Title (File )", "Title (File )"},
      {"No file part", "No file part"},
  };
  for (const Case& c : cases) {
    char buffer[kDescribedSongSize];
    ASSERT_TRUE(CatalogueDescribeSong(s, c.name, buffer, sizeof buffer)) << c.name;
    EXPECT_STREQ(buffer, c.text) << c.name;
  }
  // A name that ends without its parenthesis keeps its last character.
  char buffer[kDescribedSongSize];
  // The comma ends the key at "a.mp2". The last character "0" is not ")", so it is kept before ";
  // Type Rock)".
  ASSERT_TRUE(CatalogueDescribeSong(s, "Title (File a.mp2, 3:20", buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "Title (File a.mp2, 3:20; Type Rock)");
  CloseCatalogue();
  EXPECT_FALSE(CatalogueIsOpen());
  // Once closed, the call returns false and the caller writes the plain form.
  EXPECT_FALSE(CatalogueDescribeSong(s, "Title (File a.mp2)", buffer, sizeof buffer));
}

// Each song's text is made once per report and remembered: a second play,
// another choice of fields and a smaller buffer each get what a first
// description would give.
TEST_F(CatalogueTest, RemembersEachSongPerChoiceOfFields) {
  ReportSettings s;
  ASSERT_NO_FATAL_FAILURE(OpenMadeCatalogue(&s));
  struct Case {
    int fields;
    size_t capacity;
    const char* text;
  } cases[] = {
      {kDumpFile | kDumpType, kDescribedSongSize, "Title (File a.mp2; Type Rock)"},
      {kDumpType, kDescribedSongSize, "Title (Type Rock)"},
      {kDumpFile | kDumpType, 12, "Title (File"},
  };
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      s.DumpFields = c.fields;
      char buffer[kDescribedSongSize];
      ASSERT_TRUE(CatalogueDescribeSong(s, "Title (File a.mp2)", buffer, c.capacity));
      EXPECT_STREQ(buffer, c.text) << "round " << round << " fields " << c.fields;
    }
  }
  CloseCatalogue();
}

}  // namespace
