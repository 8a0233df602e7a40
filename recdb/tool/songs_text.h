// Songs catalogues as tab-separated text: a header row of field names, then
// one row per song with each field's text form. Used by the recdb tool (and
// its fuzzer, which feeds ReadSongsText any bytes). One thread.
#pragma once

#include <string>
#include <vector>

class RecordDatabase;

// Writes the records of view (all fields of the database's type, in
// field-table order) to out, one row per record. Tabs, carriage returns and
// line feeds inside texts are written as the escapes \t, \r and \n; a
// backslash is written doubled where the reader would otherwise take it for
// the start of an escape (before t, r, n, a backslash, or a tab or line
// break), and as it is everywhere else, so that a path such as C:\Music\a.mp2
// reads the same with or without this rule.
void WriteSongsText(RecordDatabase& db, int view, std::string* out);

// Escapes one text for a cell as WriteSongsText does (appended to out), and
// the reverse: only \t, \r, \n and \\ are escapes; a backslash before any
// other character, or at the end, is a backslash.
void AppendEscapedCell(const char* text, std::string* out);
std::string UnescapeCell(const std::string& cell);

struct SongsTextOptions {
  // Catalogue type to build: 0, 1, or -1 for the type the header's names
  // belong to (the current type when they belong to both).
  int type = -1;
};

// A value the field's parser refuses (or would store as another value):
// its line in the text (1 = the header row), the field's name, the cell
// (unescaped); for a text longer than the field takes, its length and the
// field's limit (limit 0 otherwise).
struct RefusedValue {
  int line;
  std::string field;
  std::string text;
  size_t length = 0;
  int limit = 0;
};

// Adds one record per row of text to db, an empty songs database. Cells are
// unescaped (UnescapeCell) before they are stored. A text longer than its
// field's size is listed as refused and stored whole. A UTF-8
// byte-order mark before the header row is skipped. The header row names the
// fields (any order, any subset of one type's fields, each at most once).
// Refused values are stored as the parsers leave them and listed in
// *refused, in the order of the text. On a fault of the text's shape
// (header, type, a row with more cells than the header) returns false with a
// message in *error; the rows before it stay added.
bool ReadSongsText(const std::string& text, RecordDatabase& db, const SongsTextOptions& options,
                   std::vector<RefusedValue>* refused, std::string* error);
