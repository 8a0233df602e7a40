// Fuzzes the RXDB reader: any bytes as a Songs.db image, then the reads,
// searches and changes a report or the window would make on what opened.
#include <cstddef>
#include <cstdint>

#include "platform/ui_hooks.h"
#include "recdb/songs_database.h"

namespace {
int Silent(const char*, const char*, unsigned) { return 1; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetMessageBoxHook(Silent);
  SongsDatabase db(nullptr);
  if (db.LoadImage("fuzz.db", data, size) != 0) return 0;
  int records = db.recordCount(0);
  for (int r = 0; r < records && r < 8; ++r) {
    for (int f = 0; f < db.fieldCount(); ++f) {
      char text[kFieldTextSize];
      uint8_t raw[300];
      db.GetFieldTextByPos(0, r, f, text, sizeof text);
      db.GetFieldByPos(0, r, f, raw, sizeof raw);
    }
  }
  db.BuildView(1);
  db.BuildView(0);
  db.BuildView(6);
  db.FindRecord(2, kSongFile, "a.mp2");
  // Damaged records may refuse these; the harness looks for crashes only.
  if (records > 0) {
    (void)db.SetFieldText(0, 0, kSongArtist, "A longer artist name than before");
    (void)db.SetFieldText(0, records - 1, kSongFile, "");
    (void)db.SetFieldText(0, records / 2, kSongFolder, "12");
    (void)db.MoveRecordToEnd(0, records / 2);
    (void)db.DeleteRecord(0, 0);
  }
  (void)db.AddRecord();
  db.VerifyConsistency();
  return 0;
}
