// The columns of the plays, titles and completeness exports, chosen by name:
// what each name means, the map of extra names onto catalogue Text fields,
// and the standard columns the plays export has without a choice. Pure data
// and parsing; any thread.
#pragma once

#include <string>
#include <vector>

enum class ColumnKind {
  kDate,          // per play
  kStart,         // per play
  kDuration,      // per play
  kSeconds,       // per play
  kText,          // the logged text (a title: the songs report's text of it)
  kArtist,        // the catalogue's Artist when the file is in it, else the logged one
  kTitle,         // the catalogue's Title when the file is in it, else the logged one
  kLoggedArtist,  // the text before the first " - " of the logged song
  kLoggedTitle,   // the text after it; without one, the whole song
  kFile,          // the file name of the logged text
  kInCatalogue,   // "yes" when the catalogue holds the file, else "no"
  kStation,       // the Station setting
  kField,         // a catalogue Text field (fieldId)
};

struct ExportColumn {
  ColumnKind kind;
  int fieldId;         // kField: the catalogue field's id
  std::string header;  // the header row's text
};

// True for the columns that belong to one play (date, start, duration,
// seconds); a title's row leaves them out.
bool IsPerPlayColumn(ColumnKind kind);

// Reads list, names separated by commas (letter case ignored, spaces around
// a name ignored), into *columns; each column's header is its name as
// written. map adds names, "name=Field,..." with Field the display name of a
// Text field of the catalogue ("isrc=Misc. 2,label=Original"). An empty list
// gives the standard columns with their own headers when standard is true,
// none otherwise. Returns true, or false with *refused the first name or map
// entry not known.
bool ParseColumns(const char* list, const char* map, bool standard,
                  std::vector<ExportColumn>* columns, std::string* refused);

// The names a list may use besides the map's, for messages.
extern const char kColumnNames[];
