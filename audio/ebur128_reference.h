// Test helper: ffmpeg's ebur128 filter as an independent loudness meter.
// Runs ffmpeg on a file and reads the numbers of the filter's closing
// summary. POSIX tests only (popen).
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// The number after label ("I:", "LRA:", "Peak:") in the summary, or NaN.
inline double Ebur128SummaryValue(const std::string& log, const char* label) {
  size_t summary = log.rfind("Summary:");
  if (summary == std::string::npos) return std::nan("");
  size_t at = log.find(label, summary);
  if (at == std::string::npos) return std::nan("");
  return std::strtod(log.c_str() + at + std::strlen(label), nullptr);
}

// ffmpeg's whole output for the file measured with true peak; "" when it
// cannot run. *exitStatus receives pclose's answer.
inline std::string RunEbur128(const std::string& path, int* exitStatus) {
  std::string command =
      "ffmpeg -hide_banner -nostats -i '" + path + "' -af ebur128=peak=true -f null - 2>&1";
  std::string log;
  *exitStatus = -1;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return log;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) log.append(buffer, got);
  *exitStatus = pclose(pipe);
  return log;
}
