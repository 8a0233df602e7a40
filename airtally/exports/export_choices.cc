// Reading the export choices. See export_choices.h.
#include "airtally/exports/export_choices.h"

#include "airtally/exports/export_settings.h"

bool ReadExportChoices(const ExportSettings& s, ExportChoices* choices, std::string* option,
                       std::string* value) {
  // BOM and raw come from the settings, while the delimiter and encodings already in *choices
  // stay; a BOM also turns UTF-8 on.
  choices->format.bom = s.CsvBom != 0;
  choices->format.raw = s.CsvRaw != 0;
  if (choices->format.bom) choices->format.utf8 = true;
  choices->station = s.Station;
  choices->asRunGroup = s.AsRunGroup;
  std::string refused;
  // With an empty list only the column map is checked, so a bad map entry is reported as
  // --column-map before either column list is read. required is cleared here and filled again by
  // the --require parse.
  if (!ParseColumns("", s.ColumnMap, false, &choices->required, &refused)) {
    *option = "--column-map";
    *value = refused;
    return false;
  }
  if (!ParseColumns(s.PlaysColumns, s.ColumnMap, true, &choices->columns, &refused)) {
    *option = "--plays-columns";
    *value = refused;
    return false;
  }
  if (!ParseColumns(s.Require, s.ColumnMap, false, &choices->required, &refused)) {
    *option = "--require";
    *value = refused;
    return false;
  }
  // Date, start, duration and seconds describe a single play, so the completeness check may not
  // require them.
  for (const ExportColumn& c : choices->required) {
    if (IsPerPlayColumn(c.kind)) {
      *option = "--require";
      *value = c.header;
      return false;
    }
  }
  if (s.MissingCsv[0] != '\0' && choices->required.empty()) {
    *option = "--require (needed by --missing-csv)";
    *value = s.Require;
    return false;
  }
  return true;
}
