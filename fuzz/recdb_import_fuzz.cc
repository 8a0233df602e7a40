// Fuzzes the tab-separated text that `recdb import` reads: any bytes as the
// text, read into a new songs catalogue, then written back as text and read
// again, as an export after the import would.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui_hooks.h"
#include "recdb/songs_database.h"
#include "recdb/tool/songs_text.h"

namespace {
int Silent(const char*, const char*, unsigned) { return 1; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetMessageBoxHook(Silent);
  std::string text(reinterpret_cast<const char*>(data), size);
  SongsDatabase db(nullptr);
  std::vector<RefusedValue> refused;
  std::string error;
  if (!ReadSongsText(text, db, {}, &refused, &error)) return 0;
  std::string back;
  WriteSongsText(db, 0, &back);
  SongsDatabase again(nullptr);
  SongsTextOptions options;
  options.type = db.typeIndex();
  refused.clear();
  ReadSongsText(back, again, options, &refused, &error);
  db.BuildView(1);
  db.FindRecord(kSongsOnlineView, kSongFile, "a.mp2");
  return 0;
}
