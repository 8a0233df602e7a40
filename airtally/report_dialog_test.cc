/*
 * Tests the dialog logic without a window. ControlValues takes the place of the controls: the
 * tests set its texts and checks, then read back texts, checks and the focused, selected and beeps
 * fields that record what the logic did. The report runs are replaced by recorders that append one
 * line per call to g_runs, so "Create" can be checked for its order and arguments without writing
 * reports. The output checks are given real temporary folders holding a day file, a catalogue and
 * a settings file.
 */
#include "airtally/report_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "airtally/control_values.h"
#include "airtally/report_settings.h"
#include "airtally/run_outputs.h"
#include "airtally/test_util.h"
#include "common/text_util.h"
#include "platform/home.h"

namespace {

// Fill turns date serials into text: 44391 shows as 16/7/2002, and -1, the value a refused date
// leaves behind, shows as #ERROR#.
TEST(ReportDialog, FillShowsTheSettings) {
  ReportSettings s;
  SetDefaultReportSettings(&s);
  CopyText(s.Logsdir, "logs");
  CopyText(s.Songs, "songs.txt");
  s.FromDate = 44391;
  s.ToDate = -1;
  // Times are kept as minutes counted from 1, so 751 = 12 × 60 + 30 + 1 shows as 12:30. The zero
  // the defaults leave in ToTime shows as an empty edit.
  s.FromTime = 751;
  // DumpFields is a set of flags, one per field box; these three tick File, Lyrics and Misc.
  s.DumpFields = kDumpFile | kDumpLyrics | kDumpMisc;
  s.SpotDetails = 1;
  ControlValues c;
  ReportDialogFill(&c, s);
  EXPECT_EQ(c.Text(kIdLogsdir), "logs");
  EXPECT_EQ(c.Text(kIdSpots), "");
  EXPECT_EQ(c.Text(kIdSongs), "songs.txt");
  EXPECT_EQ(c.Text(kIdFromDate), "16/7/2002");
  EXPECT_EQ(c.Text(kIdToDate), "#ERROR#");
  EXPECT_EQ(c.Text(kIdFromTime), "12:30");
  EXPECT_EQ(c.Text(kIdToTime), "");
  // Openfiles is 1 after SetDefaultReportSettings, so its box is ticked even though the test never
  // set it.
  EXPECT_TRUE(c.IsChecked(kIdOpenfiles));
  EXPECT_TRUE(c.IsChecked(kIdSpotDetails));
  EXPECT_FALSE(c.IsChecked(kIdOnlytop));
  const int fieldBoxes[] = {kIdFieldFile, kIdFieldCompilation, kIdFieldMusic,
                            kIdFieldLyrics, kIdFieldType, kIdFieldMisc};
  const bool fieldChecks[] = {true, false, false, true, false, true};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(c.IsChecked(fieldBoxes[i]), fieldChecks[i]) << fieldBoxes[i];
}

// Fill ticks one Top radio, and Create reads it back as one of three values. Here 0, 100 and 999
// become 100, 1000 stays 1000, and 1001 becomes kTopAll.
TEST(ReportDialog, TopRadioButtonsBothWays) {
  struct Case {
    int top;
    int radio;
    int topAfterCreate;
  } cases[] = {
      {0, kIdTop100, 100},        {100, kIdTop100, 100},      {1000, kIdTop1000, 1000},
      {999, kIdTop100, 100},      {1001, kIdTopAll, kTopAll}, {kTopAll, kIdTopAll, kTopAll},
  };
  for (const Case& k : cases) {
    ReportSettings s = WholeDaySettings();
    s.Top = k.top;
    // A valid one-day period, so the read returns 0 and the Top it copied can be compared.
    s.FromDate = s.ToDate = 44391;
    ControlValues c;
    ReportDialogFill(&c, s);
    for (int id : {kIdTop100, kIdTop1000, kIdTopAll}) {
      EXPECT_EQ(c.IsChecked(id), id == k.radio) << "Top " << k.top << ", radio " << id;
    }
    ASSERT_EQ(ReportDialogReadForCreate(&c, &s), 0);
    EXPECT_EQ(s.Top, k.topAfterCreate) << "Top " << k.top;
  }
}

// The read stops at the first refused field, in the order start date, end date, start time, end
// time. An empty date is left as 0 and an invalid one as -1. A two-digit year such as 02 is
// accepted. Times become minutes counted from 1, so 8:00 is 481 and 18:30 is 1111, and empty times
// give the whole day, 1 to 1440.
TEST(ReportDialog, CreateChecksTheFieldsInOrder) {
  struct Case {
    const char* name;
    const char* from;
    const char* to;
    const char* fromTime;
    const char* toTime;
    int refused;  // 0: accepted
    int fromDate, toDate, fromMinute, toMinute;  // values left in the settings
  } cases[] = {
      {"all empty times: the whole day", "16/7/2002", "17/7/02", "", "", 0, 44391, 44392, 1, 1440},
      {"empty start date", "", "17/7/2002", "", "", kIdFromDate, 0, 7, 7, 7},
      {"start date 31/4/2002", "31/4/2002", "", "", "", kIdFromDate, -1, 7, 7, 7},
      {"end date invalid", "16/7/2002", "1/13/2002", "", "", kIdToDate, 44391, -1, 7, 7},
      {"start time invalid", "16/7/2002", "16/7/2002", "24:00", "", kIdFromTime, 44391, 44391, -1,
       7},
      {"end time invalid", "16/7/2002", "16/7/2002", "8:00", "7:60", kIdToTime, 44391, 44391, 481,
       -1},
      {"end before start is accepted", "16/7/2002", "1/7/2002", "20:00", "18:30", 0, 44391, 44376,
       1201, 1111},
  };
  for (const Case& k : cases) {
    ReportSettings s;
    SetDefaultReportSettings(&s);
    // 7 marks every period field, so any field the read never reached is seen unchanged.
    s.FromDate = s.ToDate = s.FromTime = s.ToTime = 7;
    ControlValues c;
    ReportDialogFill(&c, s);
    c.SetText(kIdFromDate, k.from);
    c.SetText(kIdToDate, k.to);
    c.SetText(kIdFromTime, k.fromTime);
    c.SetText(kIdToTime, k.toTime);
    EXPECT_EQ(ReportDialogReadForCreate(&c, &s), k.refused) << k.name;
    // A refusal focuses and selects the refused edit and beeps once. An accepted read leaves
    // focused and selected at 0 and makes no beep.
    EXPECT_EQ(c.focused, k.refused) << k.name;
    EXPECT_EQ(c.selected, k.refused) << k.name;
    EXPECT_EQ(c.beeps, k.refused != 0 ? 1 : 0) << k.name;
    EXPECT_EQ(s.FromDate, k.fromDate) << k.name;
    EXPECT_EQ(s.ToDate, k.toDate) << k.name;
    EXPECT_EQ(s.FromTime, k.fromMinute) << k.name;
    EXPECT_EQ(s.ToTime, k.toMinute) << k.name;
  }
}

// Each recorder appends "spots" or "songs", the logs folder, the path and the two day numbers, so
// the order and arguments of the runs can be compared as plain strings.
std::vector<std::string> g_runs;

OutputResult RecordSpots(const ReportSettings&, const char* logsdir, const char* path, int from,
                         int to) {
  g_runs.push_back(std::string("spots ") + logsdir + " " + path + " " + std::to_string(from) + " " +
                   std::to_string(to));
  return kOutputNotCreated;  // a failure does not keep the dialog open
}
OutputResult RecordSongs(const ReportSettings&, const char* logsdir, const char* path, int from,
                         int to) {
  g_runs.push_back(std::string("songs ") + logsdir + " " + path + " " + std::to_string(from) + " " +
                   std::to_string(to));
  return kOutputNotCreated;
}

// A first "Create" with the end date still empty returns -1 and runs nothing. Once the end date is
// set, both runs get the same logs folder and days 44391 to 44392, spots first, each with its own
// path. Controls that no run takes, such as the data folder and the boxes, are copied as well.
TEST(ReportDialog, CreateCopiesEveryControlAndRunsSpotsThenSongs) {
  ReportSettings s;
  SetDefaultReportSettings(&s);
  ControlValues c;
  ReportDialogFill(&c, s);
  c.SetText(kIdLogsdir, "logs");
  c.SetText(kIdSpots, "spots.txt");
  c.SetText(kIdSongs, "songs.txt");
  c.SetText(kIdDataFolder, "data");
  c.SetText(kIdFromDate, "16/7/2002");
  c.SetChecked(kIdOpenfiles, false);
  c.SetChecked(kIdOnlytop, true);
  c.SetChecked(kIdFieldCompilation, true);
  c.SetChecked(kIdFieldType, true);
  ReportRunners runners = {RecordSpots, RecordSongs};
  g_runs.clear();
  EXPECT_EQ(ReportDialogCreate(&c, &s, runners), -1);  // end date empty
  EXPECT_TRUE(g_runs.empty());
  c.SetText(kIdToDate, "17/7/2002");
  EXPECT_EQ(ReportDialogCreate(&c, &s, runners), 1);
  EXPECT_EQ(g_runs, (std::vector<std::string>{"spots logs spots.txt 44391 44392",
                                              "songs logs songs.txt 44391 44392"}));
  EXPECT_STREQ(s.DataFolder, "data");
  EXPECT_EQ(s.Openfiles, 0);
  EXPECT_EQ(s.Onlytop, 1);
  // Only the two ticked flags remain, since the defaults cleared DumpFields.
  EXPECT_EQ(s.DumpFields, kDumpCompilation + kDumpType);
}

// "Create" refuses outputs that would replace what the run reads or keeps (a
// day file of the logs folder, whatever the period; the catalogue; the
// settings; their backups) or the other report, as it refuses the other
// fields: focus, selection, one beep; and says what it would replace.
TEST(ReportDialog, CreateRefusesOutputsThatAreInputs) {
  // SetHomeFolder points the home at a temporary folder, where this test writes the settings file
  // Orvo.cnf that one case names as an output.
  TempFolder logs, data, home;
  SetHomeFolder(home.Path().c_str());
  WriteFile(logs.Path("16072002.log"), "10:00:00.000   A: Song started\r\n");
  WriteFile(logs.Path("old.txt"), "an earlier report\n");
  WriteFile(data.Path("Songs.db"), "RXDB");
  WriteFile(home.Path("Orvo.cnf"), "Airtally/Top=100\n");
  // linked.txt is a second name for the day file. The case that uses it is accepted, because a
  // report replaces the link rather than writing into the day file.
  std::filesystem::create_hard_link(logs.Path("16072002.log"), logs.Path("linked.txt"));
  const std::string log = ReadFile(logs.Path("16072002.log"));
  // The same old.txt spelled with "/./", so the two outputs must be compared as files, not as
  // text.
  const std::string dot = logs.Path() + "/./old.txt";
  struct Case {
    const char* name;
    std::string spots, songs;
    int refused;
    std::string replaced;  // the end of the reason
  } cases[] = {
      {"songs is an existing day file", "", logs.Path("16072002.log"), kIdSongs,
       "a day file \"" + logs.Path("16072002.log") + "\""},
      {"spots is a day file not there yet", logs.Path("17072002.log"), "", kIdSpots,
       "a day file \"" + logs.Path("17072002.log") + "\""},
      {"a day file outside the period", logs.Path("18072002.log"), "", kIdSpots, "a day file"},
      {"both reports one new file", logs.Path("r.txt"), logs.Path("r.txt"), kIdSongs,
       "the spots report \"" + logs.Path("r.txt") + "\""},
      {"both reports one file spelled twice", logs.Path("old.txt"), dot, kIdSongs,
       "the spots report"},
      {"songs is the catalogue", "", data.Path() + "/./Songs.db", kIdSongs,
       "the catalogue \"" + data.Path("Songs.db") + "\""},
      {"spots is the catalogue's backup", data.Path("Songs.bak"), "", kIdSpots,
       "the catalogue's backup"},
      {"songs is the settings file", "", home.Path("Orvo.cnf"), kIdSongs, "the settings file"},
      {"spots is the settings' backup", home.Path("Orvo.cnf.bak"), "", kIdSpots,
       "the settings file's backup"},
      {"songs is a folder", "", data.Path(), kIdSongs, "a folder or a device, not a file"},
      // A report never writes through a link: the link is replaced, the day
      // file stays.
      {"songs is a day file under another name", logs.Path("s.txt"), logs.Path("linked.txt"), 0,
       ""},
      {"two different files", logs.Path("spots.log"), logs.Path("songs.log"), 0, ""},
  };
  for (const Case& k : cases) {
    ReportSettings s = WholeDaySettings();
    ControlValues c;
    ReportDialogFill(&c, s);
    c.SetText(kIdLogsdir, logs.Path().c_str());
    c.SetText(kIdDataFolder, data.Path().c_str());
    c.SetText(kIdSpots, k.spots.c_str());
    c.SetText(kIdSongs, k.songs.c_str());
    c.SetText(kIdFromDate, "16/7/2002");
    c.SetText(kIdToDate, "17/7/2002");
    ReportRunners runners = {RecordSpots, RecordSongs};
    g_runs.clear();
    // A refused output returns -1 and starts no run; an accepted pair returns 1 and runs both
    // reports.
    EXPECT_EQ(ReportDialogCreate(&c, &s, runners), k.refused != 0 ? -1 : 1) << k.name;
    EXPECT_EQ(g_runs.empty(), k.refused != 0) << k.name;
    EXPECT_EQ(c.focused, k.refused) << k.name;
    EXPECT_EQ(c.selected, k.refused) << k.name;
    EXPECT_EQ(c.beeps, k.refused != 0 ? 1 : 0) << k.name;
    if (k.refused == 0) continue;
    // The refused read left its paths in s, so filling fresh controls from s repeats the same
    // entry for a second read that also fills refusal.
    ControlValues again;
    ReportDialogFill(&again, s);
    OutputRefusal refusal;
    EXPECT_EQ(ReportDialogReadForCreate(&again, &s, &refusal), k.refused) << k.name;
    EXPECT_EQ(refusal.controlId, k.refused) << k.name;
    // Each reason names what the output would replace, and only that part is matched. The
    // catalogue entered with "/./" is still reported as data.Path("Songs.db").
    EXPECT_NE(refusal.reason.find(k.replaced), std::string::npos)
        << k.name << ": " << refusal.reason;
  }
  // No check and no recorded run changed the day file's bytes, the hard-linked case included.
  EXPECT_EQ(ReadFile(logs.Path("16072002.log")), log);
  SetHomeFolder(nullptr);
}

// Cancel takes Openfiles and the logs, spots and songs paths from the controls. The data folder,
// dates, Onlytop and field boxes keep their earlier values, even though their controls were
// changed.
TEST(ReportDialog, CancelCopiesOnlyOpenFilesAndThePaths) {
  ReportSettings s = WholeDaySettings();
  ControlValues c;
  ReportDialogFill(&c, s);
  // Taken after Fill, so the fields that Cancel leaves alone can be compared with it.
  ReportSettings before = s;
  c.SetText(kIdLogsdir, "logs");
  c.SetText(kIdSpots, "spots.txt");
  c.SetText(kIdSongs, "songs.txt");
  c.SetText(kIdDataFolder, "data");
  c.SetText(kIdFromDate, "16/7/2002");
  c.SetChecked(kIdOpenfiles, false);
  c.SetChecked(kIdOnlytop, true);
  c.SetChecked(kIdFieldMisc, true);
  ReportDialogCancel(&c, &s);
  EXPECT_STREQ(s.Logsdir, "logs");
  EXPECT_STREQ(s.Spots, "spots.txt");
  EXPECT_STREQ(s.Songs, "songs.txt");
  EXPECT_EQ(s.Openfiles, 0);
  EXPECT_STREQ(s.DataFolder, before.DataFolder);
  EXPECT_EQ(s.FromDate, before.FromDate);
  EXPECT_EQ(s.Onlytop, before.Onlytop);
  EXPECT_EQ(s.DumpFields, before.DumpFields);
}

// A chosen file with no '.' anywhere in it gets ".txt". A '.' in a folder name, as in
// /re.ports/spots, is enough to prevent this. Folder choices are copied unchanged.
TEST(ReportDialog, BrowseChoices) {
  struct Case {
    int button;
    const char* chosen;
    int edit;
    const char* shown;
  } cases[] = {
      {kIdBrowseSongs, "/reports/songs", kIdSongs, "/reports/songs.txt"},
      {kIdBrowseSpots, "/reports/spots.lst", kIdSpots, "/reports/spots.lst"},
      {kIdBrowseSpots, "/re.ports/spots", kIdSpots, "/re.ports/spots"},
      {kIdBrowseLogsdir, "/srv/logs", kIdLogsdir, "/srv/logs"},
      {kIdBrowseDataFolder, "/srv/data", kIdDataFolder, "/srv/data"},
  };
  for (const Case& k : cases) {
    const BrowseAction* action = ReportDialogBrowseAction(k.button);
    ASSERT_NE(action, nullptr) << k.button;
    ControlValues c;
    ReportDialogApplyChoice(&c, *action, k.chosen);
    EXPECT_EQ(action->editId, k.edit) << k.chosen;
    EXPECT_EQ(c.Text(k.edit), k.shown) << k.chosen;
  }
  EXPECT_STREQ(ReportDialogBrowseAction(kIdBrowseSongs)->caption, "Output file for SONGS");
  // Create is not a Browse button, so it has no action.
  EXPECT_EQ(ReportDialogBrowseAction(kIdCreate), nullptr);
}

// Every id the dialog logic binds has a row in the template, so the front ends can build a control
// for each one. Create is also the default button.
TEST(ReportDialog, LayoutHoldsEveryBoundControl) {
  for (int id : {kIdLogsdir, kIdBrowseLogsdir, kIdSpots, kIdBrowseSpots, kIdSongs, kIdBrowseSongs,
                 kIdFromDate, kIdToDate, kIdFromTime, kIdToTime, kIdCreate, kIdCancel, kIdOpenfiles,
                 kIdSpotDetails, kIdOnlytop, kIdTop100, kIdTop1000, kIdTopAll, kIdDataFolder,
                 kIdBrowseDataFolder, kIdFieldFile, kIdFieldCompilation, kIdFieldMusic,
                 kIdFieldLyrics, kIdFieldType, kIdFieldMisc}) {
    EXPECT_NE(FindReportControl(id), nullptr) << id;
  }
  const ControlLayout* create = FindReportControl(kIdCreate);
  EXPECT_EQ(create->kind, ControlKind::kDefaultPushButton);
  EXPECT_STREQ(create->text, "Create");
  EXPECT_EQ(kReportDialogLayout.id, 101);
}

}  // namespace
