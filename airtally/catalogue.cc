// The songs catalogue hooks. Until the catalogue reader joins, no catalogue is
// ever open: the songs report writes the plain song texts.
// Single-threaded, like the songs report that calls it.
#include "airtally/catalogue.h"

#include "airtally/report_settings.h"

void OpenCatalogue(const ReportSettings& /*settings*/) {}

bool CatalogueIsOpen() { return false; }

bool CatalogueDescribeSong(const ReportSettings& /*settings*/, const char* /*name*/,
                           char* /*buffer*/, size_t /*capacity*/) {
  return false;
}

void CloseCatalogue() {}
