// SongsDatabase: type selection, the Folder default of new records and the
// views the report program and the window use. One thread per object.
#include "recdb/songs_database.h"

namespace {

constexpr int kSortKeyIds[] = {1001, 1010, 1011, 1060};
// By position: [Artist, Title, File], [Title, Artist, File],
// [Type, Artist, Title, File], [File, Original (SES in type 0)].
constexpr SortSpec kSortSpecs[] = {
    {{0, 4, 7, -1, -1, -1}},
    {{4, 0, 7, -1, -1, -1}},
    {{5, 0, 4, 7, -1, -1}},
    {{7, 10, -1, -1, -1, -1}},
};

struct ViewFilter {
  int field;  // position of the field the filter reads
};

bool IsOnline(RecordDatabase* db, int position, void* context) {
  char media = 0;
  db->GetFieldByPos(0, position, static_cast<ViewFilter*>(context)->field, &media, 1);
  return media == 'A' || (media >= 'C' && media <= 'Z');
}

uint16_t Folder(RecordDatabase* db, int position, void* context) {
  uint8_t bytes[2] = {};
  db->GetFieldByPos(0, position, static_cast<ViewFilter*>(context)->field, bytes, 2);
  return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

bool IsInFolder(RecordDatabase* db, int position, void* context) {
  return (Folder(db, position, context) & 0x7FFF) != kNoFolder;
}

bool IsPresent(RecordDatabase* db, int position, void* context) {
  return (Folder(db, position, context) & 0x8000) != 0;
}

}  // namespace

SongsDatabase::SongsDatabase(void* moduleInstance) : RecordDatabase(moduleInstance, kSongsViewCount) {
  variableRecords_ = 1;
  classWordA_ = 1;
  SelectType(1);
  SetSortSpecs(kSortKeyIds, kSortSpecs, static_cast<int>(sizeof kSortSpecs / sizeof kSortSpecs[0]));
}

int SongsDatabase::SelectType(int index) {
  if (index < 0 || index == 1) {
    SetType(1, "Orvo Songs 1.1", 81, 14, kSongsFieldsType1, kSongsFieldNamesType1);
    return 1;
  }
  if (index == 0) {
    SetType(0, "Orvo Songs 1.0", 61, 8, kSongsFieldsType0, kSongsFieldNamesType0);
    return 1;
  }
  return 0;
}

int SongsDatabase::AddRecord() {
  int rc = RecordDatabase::AddRecord();
  if (rc != 0) return rc;
  uint8_t folder[2] = {kNoFolder & 0xFF, kNoFolder >> 8};
  // The record was just added and Folder is a fixed field: nothing can fail.
  (void)SetField(currentView_, currentRecord_[currentView_], kSongFolder, folder, sizeof folder);
  return 0;
}

void SongsDatabase::BuildView(int mode) {
  if (recordCount(0) == 0) return;
  int view = mode == 6 ? kSongsPresentView : (mode == 0 ? kSongsFolderView : kSongsOnlineView);
  bool (*keep)(RecordDatabase*, int, void*) =
      view == kSongsPresentView ? IsPresent : (view == kSongsFolderView ? IsInFolder : IsOnline);
  ViewFilter filter{FindField(view == kSongsOnlineView ? kSongMedia : kSongFolder)};
  if (filter.field < 0) return;
  FillView(view, keep, &filter);
  SortView(view, kSongsFileSortSpec, false);
}
