// The loudness of each conversion as the station sees it: one log line after
// the outcome line, and one row in the loudness record, "Layerforge-loudness.csv"
// in the home folder, a file a station can hand on as it is:
//
//   time,input,output,LUFS,LRA,dBTP,gain
//   2026-12-17 06:01:02,/in/news.wav,/out/news.wav,-23.0,5.2,-3.1,+4.0
//
// One row per conversion, the header row first; the levels of the audio that
// entered the encoder, with one decimal; empty levels when nothing was
// measurable; the gain that normalisation applied in dB (0.0 without). Texts
// with a comma, a quote or a line break are quoted, quotes doubled.
//
// Any thread; rows of one process are written one at a time.
#pragma once

#include <cstddef>

constexpr char kLoudnessRecordName[] = "Layerforge-loudness.csv";

struct LoudnessOutcome {
  bool measured = false;  // false: no measurable audio (silence, under 0.4 s)
  double integratedLufs = 0.0;
  double rangeLu = 0.0;
  double truePeakDbtp = 0.0;
  bool normalised = false;  // a gain was chosen (Normalize on and audio to measure)
  double gainDb = 0.0;
  bool lowered = false;  // the true-peak ceiling lowered the gain
};

// The log line's text, "<input>: -17.9 LUFS, LRA 5.2 LU, true peak -0.3 dBTP",
// with ", gain +5.1 dB" (and " lowered to the true-peak ceiling") when
// normalised; "<input>: no measurable audio" when nothing was measured.
void FormatLoudnessLine(char* out, size_t capacity, const char* inPath,
                        const LoudnessOutcome& loudness);

// One CSV row with its line end, time given as "YYYY-MM-DD HH:MM:SS".
void FormatLoudnessRow(char* out, size_t capacity, const char* time, const char* inPath,
                       const char* outPath, const LoudnessOutcome& loudness);

// Logs the line and appends the row (the header first, for a new file) to the
// record at recordPath, which is rewritten whole through a temporary file. A
// failure to write it is logged ("ERROR writing the loudness record ...").
// Returns 0 or -1.
int RecordLoudness(const char* recordPath, const char* inPath, const char* outPath,
                   const LoudnessOutcome& loudness);
