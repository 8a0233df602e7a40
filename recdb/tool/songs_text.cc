// Tab-separated text of songs catalogues for the recdb tool. One thread.
#include "recdb/tool/songs_text.h"

#include <cstdint>
#include <cstring>

#include "recdb/record_database.h"

namespace {

// A UTF-8 byte-order mark; ReadSongsText skips it when the text starts with these three bytes.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// Splits on every tab, so the result always holds at least one cell: an empty line gives one empty
// cell, and "a\t" gives "a" and "".
std::vector<std::string> SplitRow(const std::string& line) {
  std::vector<std::string> cells;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return cells;
    start = tab + 1;
  }
}

// Looks the name up among the fields of the currently selected type, so the answer changes with
// SelectType; -1 when no field has that name.
int FieldByName(const RecordDatabase& db, const std::string& name) {
  for (int f = 0; f < db.fieldCount(); ++f) {
    if (name == db.FieldName(f)) return f;
  }
  return -1;
}

// True when text is a whole decimal integer (blanks around it, an optional
// sign, at least one digit) within [low, high]; the empty text is 0.
bool IsWholeInteger(const char* text, int64_t low, int64_t high) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '\0') return true;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (*p < '0' || *p > '9') return false;
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // An early stop so that a long run of digits cannot overflow value; the exact range check
    // follows at the end.
    if (value > high - low + 1) return false;  // far out of range already
  }
  while (*p == ' ') ++p;
  if (*p != '\0') return false;
  if (negative) value = -value;
  return value >= low && value <= high;
}

size_t TrimmedLength(const char* text) {
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') --n;
  return n;
}

// The limit of a text or character field that text is too long for; 0 when
// it is not (or the field is of another type).
int LengthLimitExceeded(RecordDatabase& db, int field, const char* text) {
  // Fields of size kComputedField are skipped here and in FieldTakesText, as they hold no stored
  // text.
  const FieldDescriptor& d = db.fieldTable()[field];
  if (d.size == kComputedField) return 0;
  if (d.type == FieldType::Text) {
    return std::strlen(text) > static_cast<size_t>(d.size) ? d.size : 0;
  }
  if (d.type == FieldType::Chars) {
    int width = db.FieldWidth(field);
    // Trailing blanks do not count, as in FieldTakesText, so "ab  " fits a field of width 2.
    return TrimmedLength(text) > static_cast<size_t>(width) ? width : 0;
  }
  return 0;
}

// True when the field would store what text says: its parser accepts it, an
// integer fits the field, a character field holds it whole, and a converted
// value reads back as the same text.
bool FieldTakesText(RecordDatabase& db, int field, const char* text) {
  const FieldDescriptor& d = db.fieldTable()[field];
  if (d.size == kComputedField) return true;
  if (d.type == FieldType::Text) return std::strlen(text) <= static_cast<size_t>(d.size);
  size_t width = static_cast<size_t>(db.FieldWidth(field));
  switch (d.type) {
    case FieldType::Short:
    case FieldType::ShortOrBlank:
      return IsWholeInteger(text, INT16_MIN, INT16_MAX);
    case FieldType::Long:
    case FieldType::LongOrBlank:
    case FieldType::LongAlt:
      return IsWholeInteger(text, INT32_MIN, INT32_MAX);
    case FieldType::Byte:
    case FieldType::ByteOrBlank:
      return IsWholeInteger(text, INT8_MIN, INT8_MAX);
    case FieldType::Chars:
      return TrimmedLength(text) <= width;
    default:
      break;
  }
  // Other fixed types go through the field's own parser into a zeroed buffer; a field wider than
  // the buffer is refused rather than parsed.
  uint8_t value[kFieldTextSize] = {};
  if (width > sizeof value) return false;
  if (ParseFixedFieldText(d, value, width, text) == 0) return false;
  if (d.type == FieldType::Custom) {
    char back[kFieldTextSize];
    back[0] = '\0';
    // A Custom value is formatted back and compared with the input, so a text the parser changes
    // on the way in is refused.
    FormatFixedFieldText(d, {value, width}, width, false, back, sizeof back);
    return std::strcmp(back, text) == 0;
  }
  return true;
}

// Picks the type whose field names the header uses: the current type when
// every name belongs to it, else type 0 when every name belongs to that one.
bool SelectTypeOfNames(RecordDatabase& db, const std::vector<std::string>& names,
                       std::string* error) {
  // Type 1 is tried before type 0; a type that SelectType reports as 0 is passed over.
  for (int type : {1, 0}) {
    if (db.SelectType(type) == 0) continue;
    bool all = true;
    for (const std::string& name : names) all = all && FieldByName(db, name) >= 0;
    if (all) return true;
  }
  // Type 1 stays selected after this, and the first name it lacks is looked up in type 0 to tell a
  // mixed header from an unknown name.
  db.SelectType(1);
  for (const std::string& name : names) {
    if (FieldByName(db, name) >= 0) continue;
    db.SelectType(0);
    bool older = FieldByName(db, name) >= 0;
    db.SelectType(1);
    *error = older ? "the header row names fields of both catalogue types (\"" + name +
                         "\" is one of the older type's)"
                   : "unknown field \"" + name + "\" in the header row";
    return false;
  }
  *error = "the header row names fields of both catalogue types";
  return false;
}

}  // namespace

// The doubling rule keeps UnescapeCell its exact reverse: a backslash followed by a tab becomes
// "\\\\" then "\\t", which reads back as backslash and tab, while "C:\Music" is written unchanged.
void AppendEscapedCell(const char* text, std::string* out) {
  for (const char* p = text; *p != '\0'; ++p) {
    switch (*p) {
      case '\t':
        *out += "\\t";
        break;
      case '\r':
        *out += "\\r";
        break;
      case '\n':
        *out += "\\n";
        break;
      case '\\': {
        char next = p[1];
        // A trailing backslash has next equal to '\0', so it is written single and read back as
        // itself.
        bool ambiguous = next == 't' || next == 'r' || next == 'n' || next == '\\' ||
                         next == '\t' || next == '\r' || next == '\n';
        *out += ambiguous ? "\\\\" : "\\";
        break;
      }
      default:
        *out += *p;
    }
  }
}

std::string UnescapeCell(const std::string& cell) {
  // Without a backslash there is nothing to decode, and the cell is returned as it stands.
  if (cell.find('\\') == std::string::npos) return cell;
  std::string text;
  text.reserve(cell.size());
  for (size_t i = 0; i < cell.size(); ++i) {
    char c = cell[i];
    if (c == '\\' && i + 1 < cell.size()) {
      char next = cell[i + 1];
      char decoded = next == 't'    ? '\t'
                     : next == 'r'  ? '\r'
                     : next == 'n'  ? '\n'
                     : next == '\\' ? '\\'
                                    : '\0';
      // '\0' marks a backslash that starts no escape: it is kept, and the next character is read
      // normally on the next pass.
      if (decoded != '\0') {
        text += decoded;
        ++i;
        continue;
      }
    }
    text += c;
  }
  return text;
}

void WriteSongsText(RecordDatabase& db, int view, std::string* out) {
  int fields = db.fieldCount();
  // The header names every field of the currently selected type in field-table order, which
  // ReadSongsText accepts as a header.
  for (int f = 0; f < fields; ++f) {
    if (f > 0) *out += '\t';
    *out += db.FieldName(f);
  }
  *out += '\n';
  for (int r = 0; r < db.recordCount(view); ++r) {
    for (int f = 0; f < fields; ++f) {
      char text[kFieldTextSize + 300];
      // Starts empty, so the cell is empty if GetFieldTextByPos writes nothing.
      text[0] = '\0';
      db.GetFieldTextByPos(view, r, f, text, sizeof text);
      if (f > 0) *out += '\t';
      AppendEscapedCell(text, out);
    }
    *out += '\n';
  }
}

bool ReadSongsText(const std::string& text, RecordDatabase& db, const SongsTextOptions& options,
                   std::vector<RefusedValue>* refused, std::string* error) {
  std::vector<std::string> lines;
  // Comparing three bytes is fine on a shorter text; it simply does not match.
  size_t start = text.compare(0, 3, kByteOrderMark) == 0 ? 3 : 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Removing one carriage return lets CRLF text read like LF text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    // A final line feed ends the loop without adding an empty last line, so lines stays empty only
    // for an empty text or a bare byte-order mark.
    start = end + 1;
  }
  if (lines.empty()) {
    *error = "no header row";
    return false;
  }
  std::vector<std::string> names = SplitRow(lines[0]);
  for (size_t i = 0; i < names.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (names[i] == names[j]) {
        *error = "field \"" + names[i] + "\" named twice in the header row";
        return false;
      }
    }
  }
  if (options.type >= 0) {
    // An explicit type must be 0 or 1 and selectable; the header's names are then checked against
    // it below.
    if (options.type > 1 || db.SelectType(options.type) == 0) {
      *error = "no catalogue type " + std::to_string(options.type);
      return false;
    }
  } else if (!SelectTypeOfNames(db, names, error)) {
    return false;
  }
  std::vector<int> columns;
  for (const std::string& name : names) {
    int field = FieldByName(db, name);
    if (field < 0) {
      *error = "unknown field \"" + name + "\" in the header row of type \"" +
               db.typeName() + "\"";
      return false;
    }
    columns.push_back(field);
  }
  for (size_t row = 1; row < lines.size(); ++row) {
    if (lines[row].empty()) continue;
    std::vector<std::string> cells = SplitRow(lines[row]);
    // Fewer cells than the header are allowed; fields whose cells are missing keep the values
    // AddRecord gives them.
    if (cells.size() > columns.size()) {
      *error = "line " + std::to_string(row + 1) + " has more cells than the header row";
      return false;
    }
    // Each non-blank row adds its record before its cells are stored, so an error leaves the
    // records of earlier rows in db.
    if (db.AddRecord() != 0) {
      *error = RecordDatabaseErrorText(db.lastError());
      return false;
    }
    int position = db.currentRecord(db.currentView());
    for (size_t c = 0; c < cells.size(); ++c) {
      std::string value = UnescapeCell(cells[c]);
      if (!FieldTakesText(db, columns[c], value.c_str())) {
        RefusedValue r{static_cast<int>(row + 1), names[c], value};
        // limit is nonzero only when the cause is length; for example a 40-byte text in a Text
        // field of size 32 gives limit 32 and length 40.
        r.limit = LengthLimitExceeded(db, columns[c], value.c_str());
        if (r.limit > 0) r.length = value.size();
        refused->push_back(r);
      }
      // A value the field does not take is stored as the field takes it;
      // what fails here is the database itself (no memory left).
      if (db.SetFieldTextByPos(db.currentView(), position, columns[c], value.c_str()) != 0) {
        *error = RecordDatabaseErrorText(db.lastError());
        return false;
      }
    }
  }
  return true;
}
