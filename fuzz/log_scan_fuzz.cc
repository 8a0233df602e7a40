// Fuzz harness of the day-file scanners: the bytes are one day file, read by
// the songs pairing and by the spots table, then both reports are formed. The
// first byte picks the daily window and the report options.
#include <cstddef>
#include <cstdint>

#include "airtally/report_settings.h"
#include "airtally/song_pairing.h"
#include "airtally/spots_report.h"
#include "platform/file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReportSettings settings;
  SetDefaultReportSettings(&settings);
  uint8_t options = size > 0 ? data[0] : 0;
  settings.FromTime = (options & 1) ? 8 * 60 + 1 : 1;
  settings.ToTime = (options & 2) ? 18 * 60 + 31 : 1440;
  settings.SpotDetails = (options & 4) ? 1 : 0;
  settings.DumpFields = (options & 8) ? kDumpFile : 0;

  File sink;  // not open: the writes are formed and dropped
  SongRun run;
  if (BeginSongRun(&run, &settings, &sink) != 0) return 0;
  ScanSongsLogBytes(&run, data, size, 44391);
  ScanSongsLogBytes(&run, data, size, 44392);  // a second day over the same queue
  FlushAllPlays(&run);

  SpotTable table;
  BeginSpotTable(&table, &settings);
  ScanSpotsLogBytes(&table, data, size, 44391);
  WriteSpotsReport(&table, &sink);
  return 0;
}
