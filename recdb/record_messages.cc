// The record database's faces that show the user a message box: Load with
// its warning about damaged records, and the box of the last error. The
// engine under them (LoadFile, lastError, the message texts) shows nothing;
// a caller that decides for itself what to show calls the engine and these
// faces only where it wants the box. Same thread as the object.
#include <cstring>

#include "common/text_util.h"
#include "platform/ui_hooks.h"
#include "recdb/record_database.h"

int RecordDatabase::Load(const char* path) {
  int rc = LoadFile(path);
  if (rc == 0) ShowCorruptionWarning();
  return rc;
}

void RecordDatabase::CorruptionWarningText(char* text, size_t capacity) const {
  FormatText(text, capacity,
             "The file %s\nis corrupted. %d errors were found.\nTry to recover it saving it as\n"
             "\"Tab delimited text\" and reloading it.",
             path_, consistencyErrors_);
}

int RecordDatabase::ShowCorruptionWarning() const {
  if (consistencyErrors_ <= 0) return 0;
  char message[kRecordDatabasePathSize + 200];
  CorruptionWarningText(message, sizeof message);
  return ShowMessageBox(message, kCorruptionWarningCaption, kMbOk | kMbIconWarning);
}

int RecordDatabase::ShowLastError() const {
  return ShowMessageBox(RecordDatabaseErrorText(lastError_), "Error", kMbOk | kMbIconError);
}
