/*
 * Checks the spots export and an as-run proof against files that the CSV writer builds from its
 * own cells, one call per cell, so the rows the exports put whole must match them byte for byte.
 * For each delimiter, the two-spot table is planned into one proof and both exports are written
 * into a temporary folder; the expected CSV files are then rebuilt in that same folder and
 * compared. The page is checked against fixed rows on the first pass, and every later pass must
 * produce the identical page.
 */
#include "airtally/exports/spot_exports.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "airtally/exports/csv_writer.h"
#include "airtally/exports/export_choices.h"
#include "airtally/log_scan.h"
#include "airtally/report_settings.h"
#include "airtally/spots_report.h"
#include "airtally/test_util.h"
#include "common/time_text.h"

namespace {

std::string Bytes(const std::string& path) {
  // The file is read in binary mode, so the comparison sees every byte, line ends included.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Two spots of one advertiser, their plays interleaved in time: one across
// midnight, one without an end.
SpotTable TwoSpots() {
  uint32_t day = static_cast<uint32_t>(ParseDate("31/12/2001"));
  SpotTable table;
  // 21600000 ms is 06:00:00.000, lasting 30500 ms. The second play ends at 10000, below its start
  // of 86390000, so it lasts 10000 + 86400000 - 86390000 = 20000 ms.
  table.spots.push_back({"Ad A", {{day, 21600000, 21630500}, {day + 1, 86390000, 10000}}});
  // 43200001 ms is 12:00:00.001 and the play has no end. The next day's play runs from 1 to 45001,
  // which is 45000 ms.
  table.spots.push_back({"Ad B", {{day, 43200001, kNoEnd}, {day + 1, 1, 45001}}});
  return table;
}

// A spot play's cells as the writer's own cells give them.
void Aired(CsvWriter* csv, const SpotPlay& p) {
  csv->Date(p.day);
  csv->Clock(p.start);
  if (p.end == kNoEnd) {
    csv->Plain("");
    csv->Plain("");
    return;
  }
  // An end equal to the start counts as a whole day here, just as in the export's own Duration.
  uint32_t duration = p.end > p.start ? p.end - p.start : p.end + kMsPerDay - p.start;
  csv->Clock(duration);
  csv->Seconds(duration);
}

// The spots export and the proof's CSV file, which put their rows whole
// when the delimiter leaves the dates and times unquoted, give the rows the
// writer's cells give one by one, for every delimiter; the page is the same
// whatever the delimiter.
TEST(SpotExports, RowsAreThoseOfTheCellsForEveryDelimiter) {
  SpotTable table = TwoSpots();
  ReportSettings settings{};
  settings.FromDate = ParseDate("31/12/2001");
  settings.ToDate = ParseDate("1/1/2002");
  // FromTime 1 and ToTime 1440 give minutes 0 and 1439, so the period text carries no daily
  // window.
  settings.FromTime = 1;
  settings.ToTime = 1440;
  std::string firstPage;
  // ':' and '1' occur inside the times and dates themselves, which puts the cell-by-cell path of
  // both writers under test.
  for (char delimiter : {',', ';', '\t', ':', '1'}) {
    TempFolder folder;
    ExportChoices choices;
    choices.format.delimiter = delimiter;
    choices.station = "FM";
    // With " " as the group, "Ad A" and "Ad B" share the advertiser "Ad", which gives the single
    // proof.
    choices.asRunGroup = " ";
    std::vector<AsRunProof> proofs = PlanAsRunProofs(table, folder.Path().c_str(), choices);
    ASSERT_EQ(proofs.size(), 1u);
    std::string spots = folder.Path("spots.csv");
    int error = 0;
    ASSERT_EQ(WriteSpotExport(table, spots.c_str(), choices.format, &error), 0);
    AsRunWriters writers;
    AsRunTotals totals;
    std::string failed;
    ASSERT_EQ(WriteAsRunProof(table, proofs[0], choices, settings, &writers, &totals, &error,
                              &failed),
              0);
    EXPECT_EQ(totals.plays, 4u);
    EXPECT_EQ(totals.missedEnds, 1u);

    std::string want = folder.Path("want.csv");
    CsvWriter csv;
    ASSERT_EQ(csv.Open(want.c_str(), choices.format), 0);
    for (const char* name : {"Date", "Start", "Duration", "Seconds", "Spot"}) csv.Plain(name);
    csv.EndRow();
    for (const SpotEntry& spot : table.spots) {
      for (const SpotPlay& p : spot.plays) {
        Aired(&csv, p);
        csv.Text(spot.name);
        csv.EndRow();
      }
    }
    ASSERT_EQ(csv.Close(), 0);
    EXPECT_EQ(Bytes(spots), Bytes(want)) << "delimiter " << delimiter;

    ASSERT_EQ(csv.Open(want.c_str(), choices.format), 0);
    for (const char* name :
         {"Station", "Advertiser", "Spot", "Date", "Start", "Duration", "Seconds", "Note"}) {
      csv.Plain(name);
    }
    csv.EndRow();
    // 06:00 and 12:00 on the first day, then 00:00:00.001 and 23:59:50 on the next.
    const size_t order[][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};  // spot, play: by day and start
    for (const auto& at : order) {
      const SpotEntry& spot = table.spots[at[0]];
      const SpotPlay& p = spot.plays[at[1]];
      for (const char* text : {"FM", "Ad", spot.name.c_str()}) csv.Text(text);
      Aired(&csv, p);
      csv.Plain(p.end == kNoEnd ? "End missed" : "");
      csv.EndRow();
    }
    ASSERT_EQ(csv.Close(), 0);
    EXPECT_EQ(Bytes(proofs[0].csvPath), Bytes(want)) << "delimiter " << delimiter;

    std::string page = Bytes(proofs[0].htmlPath);
    // Only the ',' pass checks the rows; each later pass only compares its whole page with this
    // one.
    if (firstPage.empty()) {
      firstPage = page;
      for (const char* row :
           {"<tr><td>2001-12-31</td><td>06:00:00.000</td><td>00:00:30.500</td><td>Ad A</td>",
            "<tr><td>2001-12-31</td><td>12:00:00.001</td><td>End missed</td><td>Ad B</td>",
            "<tr><td>2002-01-01</td><td>00:00:00.001</td><td>00:00:45.000</td><td>Ad B</td>",
            "<tr><td>2002-01-01</td><td>23:59:50.000</td><td>00:00:20.000</td><td>Ad A</td>"}) {
        EXPECT_NE(page.find(row), std::string::npos) << row;
      }
    }
    EXPECT_EQ(page, firstPage) << "delimiter " << delimiter;
  }
}

}  // namespace
