// The Wine GUI test's cases: each starts a program in a home folder of its own
// under the output folder and drives it. One thread.
#pragma once

#include <string>
#include <vector>

struct DriverContext {
  std::string bin;      // folder of Airtally.exe, Layerforge.exe and Vendle2.Dll
  std::string samples;  // samples\ of the source tree
  std::string out;      // the test's output folder (screenshots, homes)
};

struct DriverCase {
  const char* name;
  bool (*run)(const DriverContext& context);
};

// Prints why the present case failed; returns false.
bool Fail(const std::string& why);

void AddAirtallyCases(std::vector<DriverCase>* cases);
void AddLayerforgeCases(std::vector<DriverCase>* cases);
