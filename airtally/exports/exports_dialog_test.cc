/*
 * Tests the exports dialog end to end. The layout is checked against the kExportSettingRows table.
 * ExportsDialogRead must refuse bad values at the right edit. Saved choices must reload from the
 * config file without disturbing its other keys. ReportDialogCreate must write the exports chosen
 * in g_exportSettings and report them through TakeExportRunMessage. The global g_exportSettings
 * and the home folder are changed by the last test, so it saves and restores them.
 */
#include "airtally/exports/exports_dialog.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "airtally/control_values.h"
#include "airtally/test_util.h"
#include "common/text_util.h"
#include "platform/home.h"

namespace {

// Linear search of the table by option name; an unknown option records a test failure and falls
// back to row 0 so the test can go on.
int RowOf(const char* option) {
  for (int i = 0; i < kExportSettingCount; ++i) {
    if (std::string(kExportSettingRows[i].option) == option) return i;
  }
  ADD_FAILURE() << option;
  return 0;
}

// One control for every row of the table (edit or check box), a Browse
// button beside each path, ids unique, everything inside the dialog.
TEST(ExportsDialog, LayoutComesFromTheTable) {
  const DialogLayout& layout = ExportsDialogLayout();
  std::set<int> ids;
  for (size_t i = 0; i < layout.controlCount; ++i) {
    const ControlLayout& c = layout.controls[i];
    EXPECT_LE(c.x + c.width, layout.width) << i;
    EXPECT_LE(c.y + c.height, layout.height) << i;
    // Controls with kIdNone, such as labels, may share that id, so only real ids must be unique.
    if (c.id != kIdNone) {
      EXPECT_TRUE(ids.insert(c.id).second) << c.id;
    }
  }
  for (int i = 0; i < kExportSettingCount; ++i) {
    const ExportSettingRow& row = kExportSettingRows[i];
    // A file or folder row has its Browse button at the edit's id plus one, and ExportBrowseRow
    // maps that id back to the row; for other rows it gives -1 and no control may use id plus one.
    EXPECT_EQ(ids.count(ExportControlId(i)), 1u) << row.option;
    bool path = row.kind == ExportSettingKind::kFile || row.kind == ExportSettingKind::kFolder;
    EXPECT_EQ(ids.count(ExportControlId(i) + 1), path ? 1u : 0u) << row.option;
    EXPECT_EQ(ExportBrowseRow(ExportControlId(i) + 1), path ? i : -1) << row.option;
  }
  EXPECT_EQ(ids.count(kIdOk) + ids.count(kIdCancel), 2u);
}

// "Save" refuses what the command line refuses, at the edit that holds it.
TEST(ExportsDialog, SaveRefusesUnknownChoicesAtTheirEdit) {
  TempFolder folder;
  const struct {
    const char* name;
    const char* option;
    const char* value;
    const char* refusedOption;  // nullptr: accepted
  } cases[] = {
      {"a known list", "--plays-columns", "date,artist,title,isrc", nullptr},
      {"an unknown column", "--plays-columns", "date,publisher", "--plays-columns"},
      {"a map onto no field", "--column-map", "isrc=Barcode", "--column-map"},
      {"a per-play required column", "--require", "date", "--require"},
      {"a check without required columns", "--missing-csv", "missing.csv", "--require"},
      {"an as-run folder that is not there", "--asrun", "no/such/folder", "--asrun"},
  };
  for (const auto& k : cases) {
    // Each case starts from the same settings with a column map already set, so only the case's
    // own edit differs.
    ExportSettings s{};
    CopyText(s.ColumnMap, "isrc=Misc. 2");
    ControlValues c;
    ExportsDialogFill(&c, s);
    c.SetText(ExportControlId(RowOf(k.option)), k.value);
    std::string message;
    int refused = ExportsDialogRead(&c, &s, &message);
    // Read returns 0 when everything is accepted, else the id of the refused edit; it must also
    // focus that edit and beep once.
    int expected = k.refusedOption ? ExportControlId(RowOf(k.refusedOption)) : 0;
    EXPECT_EQ(refused, expected) << k.name << ": " << message;
    EXPECT_EQ(c.focused, expected) << k.name;
    EXPECT_EQ(c.beeps, k.refusedOption ? 1 : 0) << k.name;
    if (k.refusedOption == nullptr) {
      // An accepted value must read back through ExportText exactly as it was typed.
      EXPECT_STREQ(ExportText(s, kExportSettingRows[RowOf(k.option)]), k.value) << k.name;
    }
  }
}

// The dialog's choices are kept in Orvo.cnf beside the other keys, and read
// back as the command line reads them.
TEST(ExportsDialog, SavedChoicesComeBack) {
  TempFolder home;
  // Keys of this program and of others already in the file; both must survive the save.
  WriteFile(home.Path("Orvo.cnf"), "Airtally/Top=1000\nOther/Key=kept\n");
  ExportSettings s{};
  ControlValues c;
  ExportsDialogFill(&c, s);
  c.SetText(ExportControlId(RowOf("--titles-csv")), home.Path("titles.csv").c_str());
  c.SetText(ExportControlId(RowOf("--station")), "Radio One");
  c.SetChecked(ExportControlId(RowOf("--csv-bom")), true);
  std::string message;
  // The dialog's values reach s only through a successful Read, so the save below depends on it.
  ASSERT_EQ(ExportsDialogRead(&c, &s, &message), 0) << message;
  std::string config = home.Path("Orvo.cnf");
  ASSERT_EQ(SaveExportSettings(&s, config.c_str()), 0);
  ExportSettings back;
  ASSERT_EQ(LoadExportSettings(&back, config.c_str()), 0);
  EXPECT_STREQ(back.TitlesCsv, home.Path("titles.csv").c_str());
  EXPECT_STREQ(back.Station, "Radio One");
  EXPECT_EQ(back.CsvBom, 1);
  // The raw check box was never set, so it must round-trip as 0.
  EXPECT_EQ(back.CsvRaw, 0);
  std::string text = ReadFile(config);
  EXPECT_NE(text.find("Other/Key=kept"), std::string::npos) << text;
  EXPECT_NE(text.find("Airtally/Top=1000"), std::string::npos) << text;
}

// "Create" with exports writes them with the reports and says where they
// went; an export the guard refuses is not written, the reports are.
TEST(ExportsDialog, CreateWritesTheChosenExports) {
  TempFolder logs, out, home;
  // Points the home folder at a temporary one; reset with nullptr at the end.
  SetHomeFolder(home.Path().c_str());
  // The log's file name carries the day 16/7/2002, the only day in the dialog's date range.
  WriteFile(logs.Path("16072002.log"),
            "10:00:00.000   A - B (File a.mp2, 1:00): Song started\r\n"
            "10:01:00.000   A - B: Song ended\r\n"
            "11:00:00.000   =Spot: Spot started\r\n"
            "11:00:30.000   =Spot: Spot ended\r\n");
  ReportSettings s = WholeDaySettings();
  CopyText(s.Logsdir, logs.Path().c_str());
  CopyText(s.Spots, out.Path("spots.txt").c_str());
  CopyText(s.Songs, out.Path("songs.txt").c_str());
  // Zeroed dates so that the dates come only from the dialog's edits below.
  s.FromDate = s.ToDate = 0;
  ControlValues c;
  ReportDialogFill(&c, s);
  c.SetText(kIdFromDate, "16/7/2002");
  c.SetText(kIdToDate, "16/7/2002");
  // g_exportSettings is global; its value is kept here and restored before the test ends.
  ExportSettings saved = g_exportSettings;
  g_exportSettings = ExportSettings{};
  CopyText(g_exportSettings.TitlesCsv, out.Path("titles.csv").c_str());
  CopyText(g_exportSettings.SpotsCsv, out.Path("spots.csv").c_str());
  ASSERT_EQ(ReportDialogCreate(&c, &s, kExportingRunners), 1);
  std::string message = TakeExportRunMessage();
  EXPECT_NE(message.find("Titles export: " + out.Path("titles.csv")), std::string::npos) << message;
  EXPECT_NE(ReadFile(out.Path("spots.csv")).find("'=Spot"), std::string::npos);
  // The song ran from 10:00:00 to 10:01:00, so this row reads 1 play, 60.000 seconds and 1 short
  // play (at most 60000 ms counts as short), then the first play's time.
  EXPECT_NE(ReadFile(out.Path("titles.csv")).find("A - B,A,B,a.mp2,,,,,,1,60.000,1,2002-07-16 10:00:00.000"), std::string::npos)
      << ReadFile(out.Path("titles.csv"));
  EXPECT_NE(ReadFile(out.Path("songs.txt")).find("Top 1"), std::string::npos);
  // Taking the message clears it, so a second take is empty.
  EXPECT_TRUE(TakeExportRunMessage().empty());

  // The titles export on the songs report: refused, the reports still written.
  std::remove(out.Path("songs.txt").c_str());
  // A titles export aimed at the songs report's own file must be refused by the guard.
  CopyText(g_exportSettings.TitlesCsv, s.Songs);
  ASSERT_EQ(ReportDialogCreate(&c, &s, kExportingRunners), 1);
  message = TakeExportRunMessage();
  EXPECT_NE(message.find("Exports not written: --titles-csv"), std::string::npos) << message;
  EXPECT_NE(ReadFile(out.Path("songs.txt")).find("Top 1"), std::string::npos);
  g_exportSettings = saved;
  SetHomeFolder(nullptr);
}

}  // namespace
