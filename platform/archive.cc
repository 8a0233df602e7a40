// Chooses between the system's archive mark and a marker put in place by tests.
#include "platform/archive.h"

#include <atomic>

namespace {
std::atomic<ArchiveMarker*> g_marker{nullptr};
}  // namespace

void SetArchiveMarker(ArchiveMarker* marker) { g_marker.store(marker); }

bool IsArchiveSet(const char* path) {
  ArchiveMarker* marker = g_marker.load();
  return marker ? marker->IsSet(path) : SystemIsArchiveSet(path);
}

int ClearArchive(const char* path) {
  ArchiveMarker* marker = g_marker.load();
  return marker ? marker->Clear(path) : SystemClearArchive(path);
}
