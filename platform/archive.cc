// Chooses between the system's archive mark and a marker put in place by tests.
#include "platform/archive.h"

#include <atomic>

namespace {
// The pointer is not owned here; each call loads it once, so a concurrent SetArchiveMarker affects
// only later calls.
std::atomic<ArchiveMarker*> g_marker{nullptr};
}  // namespace

void SetArchiveMarker(ArchiveMarker* marker) { g_marker.store(marker); }

bool IsArchiveSet(const char* path) {
  ArchiveMarker* marker = g_marker.load();
  return marker ? marker->IsSet(path) : SystemIsArchiveSet(path);
}

// Takes the file's present identity and passes it to ClearArchiveAs; -1 when GetFileIdentity
// fails.
int ClearArchive(const char* path) {
  FileIdentity now;
  if (GetFileIdentity(path, &now) != 0) return -1;
  return ClearArchiveAs(path, now);
}

int ClearArchiveAs(const char* path, const FileIdentity& taken) {
  ArchiveMarker* marker = g_marker.load();
  return marker ? marker->Clear(path, taken) : SystemClearArchiveAs(path, taken);
}

int SetArchive(const char* path, const FileIdentity& taken) {
  ArchiveMarker* marker = g_marker.load();
  return marker ? marker->Set(path, taken) : SystemSetArchive(path, taken);
}

int FlushArchiveMarks() {
  ArchiveMarker* marker = g_marker.load();
  return marker ? marker->Flush() : SystemFlushArchiveMarks();
}
