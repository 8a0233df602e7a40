// The header look of recording_check.h.
#include "layerforge/recording_check.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "layerforge/wave_file.h"
#include "platform/file.h"

namespace {

// Only the first 64 KiB are read, or the whole file when it is smaller; the header parse never
// sees more than that.
constexpr size_t kHeaderLook = 64 * 1024;  // chunks before "data" end well before this

uint32_t Le32(const uint8_t* p) {
  // The top byte is cast to uint32_t before the 24-bit shift, so the shift is done in unsigned
  // arithmetic rather than in the promoted int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

RecordingState CheckRecording(const char* path, long long size) {
  if (size == 0) return RecordingState::kNoData;
  File file;
  if (file.Open(path, FileMode::kRead, false) != 0) return RecordingState::kUnreadable;
  std::vector<uint8_t> head(static_cast<size_t>(
      size < static_cast<long long>(kHeaderLook) ? size : static_cast<long long>(kHeaderLook)));
  long long got = file.Read(head.data(), head.size());
  if (got < 0) return RecordingState::kUnreadable;
  head.resize(static_cast<size_t>(got));
  if (head.size() < 12 || std::memcmp(head.data(), "RIFF", 4) != 0 ||
      std::memcmp(head.data() + 8, "WAVE", 4) != 0) {
    return RecordingState::kComplete;
  }
  WaveFile wave;
  int parsed = WaveParseHeader(head.data(), head.size(), &wave);
  // kNoData from the parse counts only when the whole file was read, because a header longer than
  // the look could still have its data chunk further on.
  bool wholeFileRead = static_cast<long long>(head.size()) == size;
  if (parsed == kWaveNoData && wholeFileRead) return RecordingState::kNoData;
  if (parsed != 0 || wave.dataStart < 8 || static_cast<size_t>(wave.dataStart) > head.size()) {
    return RecordingState::kComplete;  // not PCM, or not for this look to judge
  }
  // The size field is the four bytes just before dataStart. The earlier check that dataStart is at
  // least 8 keeps this read inside head.
  uint32_t stated = Le32(head.data() + wave.dataStart - 4);
  long long behind = size - wave.dataStart;
  // A frame is counted as two bytes per channel. For example, a stereo file needs 4 bytes after
  // dataStart before it counts as having audio.
  long long frame = wave.channels * 2LL;
  if (behind < frame) return RecordingState::kNoAudio;
  if (stated == 0 || stated == 0xFFFFFFFFu) return RecordingState::kUnpatched;
  return RecordingState::kComplete;
}
