// The songs catalogue hooks of the songs report: open Songs.db before the
// first day, describe each song with catalogue fields while it is open, close
// it at the end of the report.
//
// At most one catalogue is open in a process, from OpenCatalogue to
// CloseCatalogue, within one songs report on one thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct ReportSettings;

// Room for a described song text: the logged name (at most 299 characters)
// plus the selected catalogue fields.
constexpr size_t kDescribedSongSize = 4096;

// Opens the catalogue JoinPath(DataFolder, "Songs.db") when DataFolder is not
// empty and DumpFields is greater than 1. A catalogue that cannot be loaded is
// reported through the message box hook and the report goes on without it.
void OpenCatalogue(const ReportSettings& settings);

// True while a catalogue is open.
bool CatalogueIsOpen();

// The catalogue form of a song text. When a catalogue is open, writes the text
// for name (the logged song text) into buffer[capacity] and returns true; when
// none is open returns false and leaves buffer alone, and the caller writes
// the plain form. With a buffer of kDescribedSongSize the text of each name is
// made once and remembered; *song (when song is not null) is then the number
// the name is remembered by, the same for each of its calls until the
// catalogue is closed, and -1 when it is not remembered.
bool CatalogueDescribeSong(const ReportSettings& settings, const char* name, char* buffer,
                           size_t capacity, int* song = nullptr);

// The exports' lookups: the position of the record of a file name in the
// open catalogue's on-line view, -1 when it holds none (or none is open); the
// text of the field with that id of the record at position (empty when the
// catalogue's type lacks the field).
int CatalogueFindFile(std::string_view file);
void CatalogueFieldText(int position, int fieldId, std::string* text);

// Closes the catalogue if one is open; safe to call when none is.
void CloseCatalogue();
