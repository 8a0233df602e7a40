// The one result type of the converter: what happened to a conversion or one
// of its steps (decoding MPEG input to WAVE, encoding WAVE to MPEG, the two
// together). The described faces keep their numbers: EncodeWaveToMpeg and
// DecodeMpegToWave answer 0, 1 (kEncodedIncomplete, kDecodedIncomplete) or -1,
// which ConversionCode gives.
#pragma once

enum class [[nodiscard]] ConversionResult {
  kDone,        // every byte the input promised was read; the output is in place
  kIncomplete,  // the output is in place, but the input held less than its
                // header gave: the caller keeps the original
  kFailed,      // logged; the caller keeps the input
  kStopped,     // the progress callback asked to stop (a stop request); logged,
                // the caller keeps the input
};

// The number of a result at the described faces: 0 done, 1 incomplete, -1
// failed or stopped.
constexpr int ConversionCode(ConversionResult result) {
  switch (result) {
    case ConversionResult::kDone:
      return 0;
    case ConversionResult::kIncomplete:
      return 1;
    case ConversionResult::kFailed:
    case ConversionResult::kStopped:
      break;
  }
  return -1;
}

// A whole output, complete or not.
constexpr bool OutputMade(ConversionResult result) {
  return result == ConversionResult::kDone || result == ConversionResult::kIncomplete;
}
