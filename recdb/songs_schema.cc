// The songs catalogue's schema as data: the field tables of both types, the
// "File format" names and the Bitrate conversion. Read-only; any thread.
#include "common/text_util.h"
#include "recdb/songs_database.h"

// 63 names followed by nullptr. The header gives this list as indexed from 1 and names are picked
// by position, so inserting or removing one shifts the name shown for every later stored value;
// several names repeat, so different stored values can show the same text.
const char* const kSongFileFormats[] = {
    "INVALID FMT", "NOT CREATED", "INVALID FMT", "INVALID FMT", "INVALID FMT", "INVALID FMT",
    "INVALID FMT", "MPEG L2-32S", "MPEG L2-44S", "MPEG L2-44SP", "MPEG L2-48S", "MPEG L2-32J",
    "MPEG L2-44J", "MPEG L2-44JP", "MPEG L2-48J", "MPEG L3-32S", "MPEG L3-44S", "MPEG L3-44SP",
    "MPEG L3-48S", "MPEG L3-32J", "MPEG L3-44J", "MPEG L3-44JP", "MPEG L3-48J", "WAVE-32S",
    "WAVE-44S", "WAVE-44S", "WAVE-48S", "WAVE-32S", "WAVE-44S", "WAVE-44S", "WAVE-48S",
    "INVALID FMT", "INVALID FMT", "INVALID FMT", "INVALID FMT", "INVALID FMT", "INVALID FMT",
    "INVALID FMT", "INVALID FMT", "MPEG L2-32M", "MPEG L2-44M", "MPEG L2-44MP", "MPEG L2-48M",
    "MPEG L2-32M", "MPEG L2-44M", "MPEG L2-44MP", "MPEG L2-48M", "MPEG L3-32M", "MPEG L3-44M",
    "MPEG L3-44MP", "MPEG L3-48M", "MPEG L3-32M", "MPEG L3-44M", "MPEG L3-44MP", "MPEG L3-48M",
    "WAVE-32M", "WAVE-44M", "WAVE-44M", "WAVE-48M", "WAVE-32M", "WAVE-44M", "WAVE-44M",
    "WAVE-48M",
    nullptr,
};

// The stored byte is kbit/s divided by 8. Text mode turns 16 into "128" and 0 into empty text; any
// other mode parses the text and divides, so "130" stores 16 and reads back as "128". Both paths
// return 1.
int SongBitrateCallback(char* text, size_t capacity, uint8_t* value, size_t width, int mode) {
  // A zero-width field gives 0 and leaves both text and value alone.
  if (width < 1) return 0;
  if (mode == kFieldTextMode) {
    if (value[0] == 0) {
      CopyText(text, capacity, "");
    } else {
      FormatText(text, capacity, "%d", value[0] * 8);
    }
    return 1;
  }
  // Integer division drops the remainder, and the cast keeps only the low 8 bits: "4000" gives
  // 500, stored as 244.
  value[0] = static_cast<uint8_t>(ParseDecimalInteger(text) / 8);
  return 1;
}

namespace {
// Each constant sets just one named member of FieldExtra; rows take kNone unless their type needs
// a choice list, a conversion callback or an input mask.
constexpr FieldExtra kNone{.none = nullptr};
constexpr FieldExtra kFormats{.choices = kSongFileFormats};
constexpr FieldExtra kBitrate{.callback = SongBitrateCallback};
// The mask has the 5-character size of type 0's Period row; the songs test writes "12/05" through
// it and reads it back.
constexpr FieldExtra kPeriodMask{.mask = "cc/cc"};
}  // namespace

// id, type, offset (variable index for Text), size, column mode, x, width, extra
const FieldDescriptor kSongsFieldsType1[] = {
    {1001, FieldType::Text, 0, 100, 1, 20, 190, kNone},         // Artist
    {1003, FieldType::Text, 1, 100, 0, 0, 0, kNone},            // Music
    {1002, FieldType::Text, 2, 100, 0, 0, 0, kNone},            // Lyrics
    {1009, FieldType::Text, 3, 100, 0, 0, 0, kNone},            // Compilation
    {1010, FieldType::Text, 4, 100, 1, 210, 270, kNone},        // Title
    {1011, FieldType::Text, 5, 20, 1, 480, 80, kNone},          // Type
    {1012, FieldType::Text, 6, 20, 0, 0, 0, kNone},             // State
    {1060, FieldType::Text, 7, 255, 1, 735, 100, kNone},        // File
    {1004, FieldType::Text, 8, 299, 0, 0, 0, kNone},            // Comments
    {1017, FieldType::Text, 9, 100, 2, 835, 35, kNone},         // Archive
    {1034, FieldType::Text, 10, 100, 0, 0, 0, kNone},           // Original
    {1018, FieldType::Text, 11, 100, 0, 0, 0, kNone},           // Genre
    {1016, FieldType::Text, 12, 100, 0, 0, 0, kNone},           // Misc. info
    {1033, FieldType::Text, 13, 100, 0, 0, 0, kNone},           // Misc. 2
    {1022, FieldType::DurationMs, 4, 12, 0, 595, 50, kNone},    // Length
    {1020, FieldType::DurationMs, 8, 12, 0, 0, 0, kNone},       // Song start
    {1021, FieldType::DurationMs, 12, 12, 0, 0, 0, kNone},      // Song end
    {1026, FieldType::DurationMs, 16, 12, 0, 645, 45, kNone},   // Intro
    {1035, FieldType::DurationMs, 20, 12, 0, 0, 0, kNone},      // Voice out
    {1036, FieldType::DurationMs, 24, 12, 0, 0, 0, kNone},      // Loop start
    {1037, FieldType::DurationMs, 28, 12, 0, 0, 0, kNone},      // Loop end
    {1038, FieldType::DurationMs, 32, 12, 0, 0, 0, kNone},      // Refrain start
    {1039, FieldType::DurationMs, 36, 12, 0, 0, 0, kNone},      // Refrain end
    {1023, FieldType::DurationSec, 40, 12, 0, 0, 0, kNone},     // Fade in
    {1024, FieldType::DurationSec, 44, 12, 0, 0, 0, kNone},     // Fade out
    {1025, FieldType::DurationMs, 48, 12, 0, 690, 45, kNone},   // Hot start
    {1027, FieldType::DurationMs, 52, 12, 0, 0, 0, kNone},      // Mix in
    {1101, FieldType::Long, 56, 12, 0, 0, 0, kNone},            // Flags
    {1015, FieldType::ByteOrBlank, 60, 3, 1, 560, 35, kNone},   // Vote
    {1564, FieldType::ByteOrBlank, 61, 3, 0, 0, 0, kNone},      // Volume
    {1014, FieldType::Date, 62, 10, 0, 0, 0, kNone},            // Period
    {1019, FieldType::Chars, 64, 1, 0, 0, 0, kNone},            // Media
    {1006, FieldType::ByteOrBlank, 65, 3, 0, 0, 0, kNone},      // Attribute 1
    {1007, FieldType::ByteOrBlank, 66, 3, 0, 0, 0, kNone},      // Attribute 2
    {1008, FieldType::ByteOrBlank, 67, 3, 0, 0, 0, kNone},      // Attribute 3
    {1030, FieldType::ByteOrBlank, 68, 3, 0, 0, 0, kNone},      // Attribute 4
    {1031, FieldType::Custom, 69, 4, 0, 0, 0, kBitrate},        // Bitrate
    {1043, FieldType::Choice, 70, 12, 0, 0, 0, kFormats},       // File format
    {1032, FieldType::ShortOrBlank, 71, 4, 0, 0, 0, kNone},     // BPM
    {1207, FieldType::Date, 73, 10, 1, 870, 84, kNone},         // Last date played
    {1208, FieldType::TimeOfDay, 75, 10, 1, 954, 50, kNone},    // Last time played
    {1212, FieldType::Date, 77, 10, 0, 0, 0, kNone},            // Last type modification
    {1085, FieldType::ShortOrBlank, 79, 3, 0, 0, 0, kNone},     // Folder
    {0, FieldType::End, 0, 0, 0, 0, 0, kNone},
};

// Fixed-field offsets count from the record start and begin at 4, after the length word; Text rows
// give the variable index instead, and the eight Text rows match the V = 8 that SelectType passes.
// The first eight rows equal those of type 1, so sort-spec positions 0, 4, 5 and 7 name the same
// fields in both types, while position 10 is Original in type 1 and SES here. A width is the next
// row's offset minus this one's, the last running to F: Folder at 59 gets 61 - 59 = 2. Id 1016 is
// a 3-character Chars field here, so kSongMiscInfo reads raw characters in this type.
const FieldDescriptor kSongsFieldsType0[] = {
    {1001, FieldType::Text, 0, 100, 1, 20, 190, kNone},         // Artist
    {1003, FieldType::Text, 1, 100, 0, 0, 0, kNone},            // Music
    {1002, FieldType::Text, 2, 100, 0, 0, 0, kNone},            // Lyrics
    {1009, FieldType::Text, 3, 100, 0, 0, 0, kNone},            // Compilation
    {1010, FieldType::Text, 4, 100, 1, 210, 270, kNone},        // Title
    {1011, FieldType::Text, 5, 20, 1, 480, 80, kNone},          // Type
    {1012, FieldType::Text, 6, 20, 0, 0, 0, kNone},             // State
    {1060, FieldType::Text, 7, 255, 1, 735, 100, kNone},        // File
    {1014, FieldType::Masked, 4, 5, 0, 0, 0, kPeriodMask},      // Period
    {1015, FieldType::ByteOrBlank, 8, 3, 1, 560, 35, kNone},    // Vote
    {1016, FieldType::Chars, 9, 3, 0, 0, 0, kNone},             // SES
    {1020, FieldType::DurationMs, 12, 12, 0, 0, 0, kNone},      // Song start
    {1021, FieldType::DurationMs, 16, 12, 0, 0, 0, kNone},      // Song end
    {1026, FieldType::DurationMs, 20, 12, 0, 645, 45, kNone},   // Intro
    {1025, FieldType::DurationMs, 24, 12, 0, 690, 45, kNone},   // Hot start
    {1027, FieldType::DurationMs, 28, 12, 0, 0, 0, kNone},      // Mix in
    {1023, FieldType::DurationSec, 32, 12, 0, 0, 0, kNone},     // Fade in
    {1024, FieldType::DurationSec, 36, 12, 0, 0, 0, kNone},     // Fade out
    {1022, FieldType::DurationMs, 40, 12, 0, 595, 50, kNone},   // Length
    {1564, FieldType::ByteOrBlank, 44, 2, 0, 0, 0, kNone},      // Volume
    {1019, FieldType::Chars, 45, 1, 0, 0, 0, kNone},            // Media
    {1017, FieldType::Chars, 46, 4, 2, 835, 35, kNone},         // Archive
    {1005, FieldType::Chars, 50, 1, 0, 0, 0, kNone},            // Hit type
    {1006, FieldType::ByteOrBlank, 51, 3, 0, 0, 0, kNone},      // Attribute 1
    {1007, FieldType::ByteOrBlank, 52, 3, 0, 0, 0, kNone},      // Attribute 2
    {1008, FieldType::ByteOrBlank, 53, 3, 0, 0, 0, kNone},      // Attribute 3
    {1030, FieldType::ByteOrBlank, 54, 3, 0, 0, 0, kNone},      // Attribute 4
    {1031, FieldType::Custom, 55, 4, 0, 0, 0, kBitrate},        // Bitrate
    {1043, FieldType::Choice, 56, 12, 0, 0, 0, kFormats},       // File format
    {1032, FieldType::ShortOrBlank, 57, 4, 0, 0, 0, kNone},     // BPM
    {1085, FieldType::ShortOrBlank, 59, 3, 0, 0, 0, kNone},     // Folder
    {0, FieldType::End, 0, 0, 0, 0, 0, kNone},
};

// Display names of the fields, by position.
const char* const kSongsFieldNamesType1[] = {
    "Artist", "Music", "Lyrics", "Compilation", "Title", "Type", "State", "File", "Comments",
    "Archive", "Original", "Genre", "Misc. info", "Misc. 2", "Length", "Song start", "Song end",
    "Intro", "Voice out", "Loop start", "Loop end", "Refrain start", "Refrain end", "Fade in",
    "Fade out", "Hot start", "Mix in", "Flags", "Vote", "Volume", "Period", "Media",
    "Attribute 1", "Attribute 2", "Attribute 3", "Attribute 4", "Bitrate", "File format", "BPM",
    "Last date played", "Last time played", "Last type modification", "Folder", nullptr,
};

// Names run parallel to kSongsFieldsType0 by position, 31 before nullptr; adding or moving a table
// row needs the same change here, or FieldName returns another field's name.
const char* const kSongsFieldNamesType0[] = {
    "Artist", "Music", "Lyrics", "Compilation", "Title", "Type", "State", "File", "Period",
    "Vote", "SES", "Song start", "Song end", "Intro", "Hot start", "Mix in", "Fade in",
    "Fade out", "Length", "Volume", "Media", "Archive", "Hit type", "Attribute 1", "Attribute 2",
    "Attribute 3", "Attribute 4", "Bitrate", "File format", "BPM", "Folder", nullptr,
};
