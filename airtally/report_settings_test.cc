/*
 * Tests loading and saving the report settings through a configuration file in a temporary folder.
 * The cases are: the defaults when no file exists; a save that adds the thirteen keys after an
 * unrelated key and reloads to a byte-identical record; and reading that takes each key only under
 * its own prefix and cuts an over-long path.
 */
#include "airtally/report_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "airtally/test_util.h"
#include "common/text_util.h"

namespace {

#if defined(_WIN32)
// The size test comes first so that the unsigned start position given to compare cannot wrap below
// zero.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
#endif

TEST(ReportSettings, DefaultsWithoutAFile) {
  TempFolder folder;
  std::string config = folder.Path("Orvo.cnf");
  ReportSettings s;
  // Every byte is set to 0x5A so that any field the load fails to set shows as non-zero or
  // non-empty, instead of passing because it happened to be zero.
  std::memset(&s, 0x5A, sizeof s);
  // The fresh folder has no such file, so the load returns -1 and only the defaults remain.
  EXPECT_EQ(LoadReportSettings(&s, config.c_str()), -1);
#if defined(_WIN32)
  // The station server's shares, by its name given at build time.
  EXPECT_EQ(std::strncmp(s.Logsdir, "\\\\", 2), 0) << s.Logsdir;
  // The server's name in the middle is left unchecked; only the leading backslashes and the
  // share's tail are tested.
  EXPECT_TRUE(EndsWith(s.Logsdir, "\\C\\Orvo\\Logs\\Rezare")) << s.Logsdir;
  EXPECT_EQ(std::strncmp(s.DataFolder, "\\\\", 2), 0) << s.DataFolder;
  EXPECT_TRUE(EndsWith(s.DataFolder, "\\C\\Orvo\\Data")) << s.DataFolder;
#else
  EXPECT_STREQ(s.Logsdir, "");  // the server's folders are Windows paths
  EXPECT_STREQ(s.DataFolder, "");
#endif
  EXPECT_STREQ(s.Spots, "");
  EXPECT_STREQ(s.Songs, "");
  EXPECT_EQ(s.Openfiles, 1);
  // Top is among these: the record stores 0, and only its readers treat that as 100.
  for (int32_t v : {s.Onlytop, s.Top, s.SpotDetails, s.FromDate, s.ToDate, s.FromTime, s.ToTime,
                    s.DumpFields}) {
    EXPECT_EQ(v, 0);
  }
}

TEST(ReportSettings, SaveAppendsTheKeysInOrderAndLoadReadsThemBack) {
  TempFolder folder;
  std::string config = folder.Path("Orvo.cnf");
  // The save must keep this key and write its own keys after it.
  WriteFile(config, "Other=kept\n");
  ReportSettings s = WholeDaySettings();
  CopyText(s.Logsdir, "/srv/logs");
  CopyText(s.Songs, "songs.txt");
  s.Top = kTopAll;
  s.FromDate = -1;  // an invalid date is saved as it is
  s.DumpFields = kDumpFile | kDumpMisc;
  ASSERT_EQ(SaveReportSettings(&s, config.c_str()), 0);
  // The first six keys are spelled "Airtally/" and the last seven "Airtaly/", as the key table
  // gives them; 33 is kDumpFile | kDumpMisc, that is 1 + 32.
  EXPECT_EQ(ReadFile(config),
            "Other=kept\n"
            "Airtally/Logsdir=/srv/logs\n"
            "Airtally/Spots=\n"
            "Airtally/Songs=songs.txt\n"
            "Airtally/Openfiles=1\n"
            "Airtally/Onlytop=0\n"
            "Airtally/Top=1000000\n"
            "Airtaly/SpotDetails=0\n"
            "Airtaly/FromDate=-1\n"
            "Airtaly/ToDate=0\n"
            "Airtaly/FromTime=1\n"
            "Airtaly/ToTime=1440\n"
            "Airtaly/DataFolder=" + std::string(s.DataFolder) + "\n"  // the default
            "Airtaly/DumpFields=33\n");
  ReportSettings back;
  ASSERT_EQ(LoadReportSettings(&back, config.c_str()), 0);
  // Whole records are compared byte by byte, text tails included, so the reloaded record must
  // match the saved one everywhere, not only in its texts.
  EXPECT_EQ(std::memcmp(&back, &s, sizeof s), 0);
}

TEST(ReportSettings, KeysAreReadUnderTheirOwnPrefixOnly) {
  TempFolder folder;
  std::string config = folder.Path("Orvo.cnf");
  std::string longPath(300, 'p');
  // Logsdir and FromDate are written under the prefix that is not theirs, so they must be ignored;
  // Songs and ToDate use their own prefix.
  WriteFile(config,
            "Airtaly/Logsdir=wrong\n"
            "Airtally/FromDate=7\n"
            "Airtally/Songs=" + longPath + "\n"
            "Airtaly/ToDate=44391\n");
  ReportSettings s;
  ASSERT_EQ(LoadReportSettings(&s, config.c_str()), 0);
  ReportSettings defaults;
  SetDefaultReportSettings(&defaults);
  EXPECT_STREQ(s.Logsdir, defaults.Logsdir);
  EXPECT_EQ(s.FromDate, 0);
  EXPECT_EQ(s.ToDate, 44391);
  // The 300-character path is cut to its first 259 characters rather than rejected.
  EXPECT_EQ(std::string(s.Songs), longPath.substr(0, 259));
}

}  // namespace
