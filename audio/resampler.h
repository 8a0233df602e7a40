// The resampler: float frames from one sampling frequency to another, over
// libsoxr at its high quality setting (20-bit precision, linear phase, the
// pass band flat to 91% of the lower Nyquist frequency), mono or stereo,
// interleaved. It streams: blocks of any size go in, blocks come out, and a
// flush at the end hands out what the filter still holds, so the output of a
// whole stream has the input's length x out / in, give or take a sample.
//
// One resampler converts one stream, on one thread at a time.
#pragma once

#include <cstddef>
#include <memory>

#include "audio/audio_result.h"

class Resampler {
 public:
  Resampler();
  ~Resampler();
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  // Starts a stream of channels (1 or 2) from inFrequency to outFrequency Hz
  // (each 8000 to 192000), dropping any earlier one.
  AudioResult Open(int inFrequency, int outFrequency, int channels);

  // Output frames that inFrames more input frames may give at most: the room
  // for an output buffer that takes a whole input block in one call.
  size_t OutputRoomFor(size_t inFrames) const;

  // Resamples up to inFrames frames of in into out (room for outRoom frames).
  // *consumed receives the input frames taken, *produced the output frames
  // written. With room of OutputRoomFor(inFrames) every input frame is taken;
  // with less, call again with the rest.
  AudioResult Process(const float* in, size_t inFrames, float* out, size_t outRoom,
                      size_t* consumed, size_t* produced);

  // Ends the input and writes up to outRoom of the frames still held into out;
  // *produced receives their number. Call until it is 0. After that the
  // stream is finished: Open starts the next.
  AudioResult Flush(float* out, size_t outRoom, size_t* produced);

 private:
  struct State;
  std::unique_ptr<State> state_;
  double ratio_ = 1.0;
};
