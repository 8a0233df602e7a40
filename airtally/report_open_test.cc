/*
 * Checks OpenReports with a recording viewer that starts nothing, returns 0 and keeps "program
 * path" for each call in g_started.
 */
#include "airtally/report_open.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "airtally/report_settings.h"
#include "airtally/test_util.h"
#include "common/text_util.h"

namespace {

std::vector<std::string> g_started;

int RecordViewer(const char* program, const char* path) {
  g_started.push_back(std::string(program) + " " + path);
  return 0;
}

// Viewers start only when Openfiles is set and the dialog returned 1. The spots report opens with
// notepad.exe before the songs report with notepad, and an empty path is skipped. A path with a
// space arrives whole.
TEST(OpenReports, OnlyAfterCreateAndOnlyTheReportsWithAPath) {
  struct Case {
    const char* name;
    int openfiles;
    int dialogResult;
    const char* spots;
    const char* songs;
    std::vector<std::string> started;
  } cases[] = {
      {"both", 1, 1, "s p.txt", "songs.txt", {"notepad.exe s p.txt", "notepad songs.txt"}},
      {"cancelled", 1, 0, "spots.txt", "songs.txt", {}},
      {"not asked", 0, 1, "spots.txt", "songs.txt", {}},
      {"songs only", 1, 1, "", "songs.txt", {"notepad songs.txt"}},
  };
  for (const auto& c : cases) {
    ReportSettings s = WholeDaySettings();
    s.Openfiles = c.openfiles;
    CopyText(s.Spots, c.spots);
    CopyText(s.Songs, c.songs);
    g_started.clear();
    OpenReports(s, c.dialogResult, RecordViewer);
    EXPECT_EQ(g_started, c.started) << c.name;
  }
}

}  // namespace
