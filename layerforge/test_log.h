// Test helper: a log sink that keeps every line for the test to take.
// Tests only.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "common/log_list.h"

class CaptureSink : public LogSink {
 public:
  void AddLine(const char* line, bool) override {
    std::lock_guard<std::mutex> guard(mutex_);
    lines_.emplace_back(line);
  }
  // The lines since the last Take, oldest first.
  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> guard(mutex_);
    std::vector<std::string> taken;
    taken.swap(lines_);
    return taken;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};
