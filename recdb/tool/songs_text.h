// Songs catalogues as tab-separated text: a header row of field names, then
// one row per song with each field's text form. Used by the recdb tool.
// One thread.
#pragma once

#include <string>

class RecordDatabase;

// Writes the records of view (all fields, in field-table order) to out, one
// row per record. Tabs and line breaks inside texts become blanks, since
// they cannot be told apart from the separators.
void WriteSongsText(RecordDatabase& db, int view, std::string* out);

// Adds one record per row of text to db. The header row names the fields
// (any order, any subset of the field table). On failure returns false with
// a message in *error; the rows before the failing one stay added.
bool ReadSongsText(const std::string& text, RecordDatabase& db, std::string* error);
