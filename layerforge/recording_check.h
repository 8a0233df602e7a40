// Whether a WAVE file in the input folder is a recording still in progress: a
// recorder writes the header first, with sizes it fills in only when it stops,
// and may sit on that header through a long pre-roll. Reads the file's first
// bytes; any thread.
#pragma once

enum class RecordingState {
  kComplete,    // sizes filled in and audio behind them, or not a PCM WAVE at all
  kUnpatched,   // data size 0 or 0xFFFFFFFF: the header promises nothing
  kNoAudio,     // a data chunk with no sample behind it
  kNoData,      // empty, or a RIFF WAVE header with no data chunk yet
  kUnreadable,  // the file could not be read
};

// The state of the file at path, whose size is size bytes.
RecordingState CheckRecording(const char* path, long long size);

// The states in which a file waits the longer quiet time.
inline bool RecordingInProgress(RecordingState state) {
  return state == RecordingState::kUnpatched || state == RecordingState::kNoAudio ||
         state == RecordingState::kNoData;
}
