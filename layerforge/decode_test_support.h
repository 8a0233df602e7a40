// What the decode driver's tests share: one log sink that keeps the lines the
// driver logs, the one-time set-up of the log and the decoder, and joining
// frames into a stream. Tests only.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "common/log_list.h"
#include "mpegdec/mpeg_decoder.h"

namespace decode_test {

class CaptureSink : public LogSink {
 public:
  void AddLine(const char* line, bool) override {
    std::lock_guard<std::mutex> guard(lock_);
    lines_.push_back(line);
  }
  // The line logged last; empty before the first.
  std::string Last() {
    std::lock_guard<std::mutex> guard(lock_);
    return lines_.empty() ? "" : lines_.back();
  }

 private:
  std::mutex lock_;
  std::vector<std::string> lines_;
};

// The one sink of the test program, installed by SetUpOnce.
inline CaptureSink& Sink() {
  static CaptureSink sink;
  return sink;
}

// Installs the sink and builds the decoder's tables, the first time only.
inline void SetUpOnce() {
  static bool once = [] {
    LogInit(&Sink());
    MpegDecoderInit();
    return true;
  }();
  (void)once;
}

inline std::vector<uint8_t> Join(const std::vector<std::vector<uint8_t>>& frames) {
  std::vector<uint8_t> all;
  for (const auto& f : frames) all.insert(all.end(), f.begin(), f.end());
  return all;
}

}  // namespace decode_test
