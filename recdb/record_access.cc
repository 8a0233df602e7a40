// The argument check that every field access runs, and the internal-error
// report it gives when a caller addresses a record that does not exist. The
// report goes to the user as a message box and to the crash log as lines.
// Called on the thread that uses the database object.
#include <cstdint>

#include "common/day_log.h"
#include "common/text_util.h"
#include "platform/backtrace.h"
#include "platform/ui_hooks.h"
#include "recdb/record_database.h"

#ifndef ORVO_SUPPORT_ADDRESS
#define ORVO_SUPPORT_ADDRESS "Orvo support (support@orvo.example"
#endif

namespace {

constexpr int kStackDumpLines = 32;

unsigned AddressWord(const void* p) {
  return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p));
}

}  // namespace

bool CheckRecordAccess(const RecordDatabase* db, const char* operation, int view, int position,
                       int field, const void* buffer) {
  // The caller's buffer has no known size, so its first bytes are not read;
  // dashes stand where the eight bytes would be shown.
  const char* bytes = "----------------";
  if (buffer == nullptr && db != nullptr) {
    CrashLogLine("Internal error: %s::%s(%d,%d,%d,0x%x): buf is 0", db->typeName(), operation,
                 view, position, field, 0u);
  } else if (buffer == nullptr) {
    CrashLogLine("Internal error: %s(%d,%d,%d,0x%x): buf is 0 and object null", operation, view,
                 position, field, 0u);
  } else if (db == nullptr) {
    CrashLogLine("Internal error: %s(%d,%d,%d,0x%x (%s)) on null object", operation, view,
                 position, field, AddressWord(buffer), bytes);
  } else if (!db->hasData()) {
    CrashLogLine("Internal error: %s::%s(%d,%d,%d,0x%x (%s)) data buffer is unallocated",
                 db->typeName(), operation, view, position, field, AddressWord(buffer), bytes);
  } else if (view < 0 || view >= db->viewCount()) {
    CrashLogLine("Internal error: %s::%s(%d,%d,%d,0x%x (%s)): view > views", db->typeName(),
                 operation, view, position, field, AddressWord(buffer), bytes);
  } else if (position < 0 || position >= db->recordCount(view)) {
    CrashLogLine("Internal error: %s::%s(%d,%d,%d,0x%x (%s)): rec >= records (%d)",
                 db->typeName(), operation, view, position, field, AddressWord(buffer), bytes,
                 db->recordCount(view));
  } else {
    return true;
  }
  ReportInternalError();
  return false;
}

void ReportInternalError() {
  ShowMessageBox(
      "The program has accessed a non existing record in database.\n"
      "This is a serious error that can compromise database integrity.\n"
      "If the program survives and doesn't crash, it is highly recommended\n"
      "that you save all of your data and that you restart the program.\n"
      "Please send the file c:\\crash.log to " ORVO_SUPPORT_ADDRESS
      "),\nwith a short description of what you were doing.\nThank you.",
      "Internal error", kMbOk | kMbIconError);
  char frames[kStackDumpLines][kBacktraceLineSize];
  int count = CaptureBacktrace(frames, kStackDumpLines);
  for (int i = 0; i < kStackDumpLines; ++i) {
    CrashLogLine("Stack dump %03x %s", i * 0x20, i < count ? frames[i] : "");
  }
}
