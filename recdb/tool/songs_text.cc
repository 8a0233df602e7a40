// Tab-separated text of songs catalogues for the recdb tool. One thread.
#include "recdb/tool/songs_text.h"

#include <vector>

#include "recdb/record_database.h"

namespace {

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

}  // namespace

void WriteSongsText(RecordDatabase& db, int view, std::string* out) {
  int fields = db.fieldCount();
  for (int f = 0; f < fields; ++f) {
    if (f > 0) *out += '\t';
    *out += db.FieldName(f);
  }
  *out += '\n';
  for (int r = 0; r < db.recordCount(view); ++r) {
    for (int f = 0; f < fields; ++f) {
      char text[kFieldTextSize + 300];
      text[0] = '\0';
      db.GetFieldTextByPos(view, r, f, text, sizeof text);
      if (f > 0) *out += '\t';
      for (char* p = text; *p != '\0'; ++p) {
        if (*p == '\t' || *p == '\n' || *p == '\r') *p = ' ';
      }
      *out += text;
    }
    *out += '\n';
  }
}

bool ReadSongsText(const std::string& text, RecordDatabase& db, std::string* error) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  if (lines.empty()) {
    *error = "no header row";
    return false;
  }
  std::vector<int> columns;
  for (const std::string& name : SplitRow(lines[0])) {
    int field = -1;
    for (int f = 0; f < db.fieldCount(); ++f) {
      if (name == db.FieldName(f)) field = f;
    }
    if (field < 0) {
      *error = "unknown field \"" + name + "\" in the header row";
      return false;
    }
    columns.push_back(field);
  }
  for (size_t row = 1; row < lines.size(); ++row) {
    if (lines[row].empty()) continue;
    std::vector<std::string> cells = SplitRow(lines[row]);
    if (cells.size() > columns.size()) {
      *error = "line " + std::to_string(row + 1) + " has more cells than the header row";
      return false;
    }
    if (db.AddRecord() != 0) {
      *error = RecordDatabaseErrorText(db.lastError());
      return false;
    }
    int position = db.currentRecord(db.currentView());
    for (size_t c = 0; c < cells.size(); ++c) {
      db.SetFieldTextByPos(db.currentView(), position, columns[c], cells[c].c_str());
    }
  }
  return true;
}
