// SongsDatabase: the songs catalogue (Songs.db). Each record is one song: an
// audio file and its cue points. The class gives RecordDatabase the two songs
// types ("Orvo Songs 1.1", the current one, and "Orvo Songs 1.0"), their field
// tables, the sort specs, the Folder default of new records, and the views the
// report program needs: view 2 holds the on-line songs sorted by file name.
// One thread per object.
#pragma once

#include "recdb/record_database.h"

// Field ids of the songs schema used outside the class.
constexpr int kSongArtist = 1001;
constexpr int kSongMusic = 1003;
constexpr int kSongLyrics = 1002;
constexpr int kSongCompilation = 1009;
constexpr int kSongTitle = 1010;
constexpr int kSongType = 1011;
constexpr int kSongFile = 1060;
constexpr int kSongComments = 1004;
constexpr int kSongMiscInfo = 1016;  // "Misc. info"; SES (3 characters) in type 0
constexpr int kSongMedia = 1019;
constexpr int kSongFolder = 1085;
constexpr int kSongFlags = 1101;

constexpr int kSongsViewCount = 9;
constexpr int kSongsOnlineView = 2;   // on-line songs by file name
constexpr int kSongsFolderView = 3;   // songs in a folder
constexpr int kSongsPresentView = 6;  // songs whose file is present
constexpr int kSongsFileSortSpec = 3;
constexpr int kNoFolder = 32767;

class SongsDatabase : public RecordDatabase {
 public:
  explicit SongsDatabase(void* moduleInstance);

  // The base operation, then Folder = 32767 (no folder, not present).
  int AddRecord() override;
  // Mode 6 fills view 6, mode 0 view 3, any other mode view 2; the view is
  // then sorted by file name. Nothing changes while view 0 is empty.
  void BuildView(int mode) override;
  // 1 (or any negative index): "Orvo Songs 1.1"; 0: "Orvo Songs 1.0". Returns
  // 1, or 0 for any other index without changing anything.
  int SelectType(int index) override;
};

// The 63 names of the "File format" choice field, indexed from 1.
extern const char* const kSongFileFormats[];
// The Bitrate field's conversion: the stored value is kbit/s divided by 8.
int SongBitrateCallback(char* text, size_t capacity, uint8_t* value, size_t width, int mode);
// The field tables of the two types, each ending with a FieldType::End row.
extern const FieldDescriptor kSongsFieldsType1[];
extern const FieldDescriptor kSongsFieldsType0[];
// Their display names by position, each ending with nullptr.
extern const char* const kSongsFieldNamesType1[];
extern const char* const kSongsFieldNamesType0[];
