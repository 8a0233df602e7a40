// The one result type of the audio module: what happened to a call that can
// fail. 0 is success; every failure is negative, so a result converts to the
// project's usual 0-or-negative int with static_cast<int>.
#pragma once

enum class [[nodiscard]] AudioResult{
    kOk = 0,
    kUnsupportedFormat = -1,    // sample bits or kind that no stream here has
    kUnsupportedChannels = -2,  // only mono and stereo are handled
    kUnsupportedRate = -3,      // a sampling frequency out of 8000 to 192000 Hz
    kLibraryFailed = -4,        // the meter's or the resampler's library refused
    kNotOpen = -5,              // the object was never opened, or its open failed
};
