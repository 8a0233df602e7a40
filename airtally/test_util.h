// Helpers of the airtally tests: a temporary folder removed at the end of the
// test, and whole-file reads and writes. Tests only; one thread.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "airtally/report_settings.h"

class TempFolder {
 public:
  TempFolder() {
    static int serial = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("airtally_test_" + std::to_string(getpid()) + "_" + std::to_string(++serial));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string Path(const std::string& name = "") const {
    return name.empty() ? path_.string() : (path_ / name).string();
  }

 private:
  std::filesystem::path path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f << bytes;
}

// In text mode on Windows, as the reports are read there: CR LF on disk
// comes back as one newline.
inline std::string ReadFile(const std::string& path) {
#if defined(_WIN32)
  std::ifstream f(path);
#else
  std::ifstream f(path, std::ios::binary);
#endif
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Settings with the whole day as the window and nothing else set.
inline ReportSettings WholeDaySettings() {
  ReportSettings s;
  SetDefaultReportSettings(&s);
  s.FromTime = 1;
  s.ToTime = 1440;
  s.Top = 100;
  return s;
}
