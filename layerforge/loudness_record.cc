// The loudness line and the loudness record. See loudness_record.h.
#include "layerforge/loudness_record.h"

#include <cmath>
#include <mutex>
#include <string>

#include "common/log_list.h"
#include "common/path.h"
#include "common/text_util.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/pending_file.h"

namespace {

// Becomes the first line only when the record is missing, unreadable or empty.
constexpr char kHeader[] = "time,input,output,LUFS,LRA,dBTP,gain\n";

// Serialises reading, extending and replacing the record, so two conversions in this process that
// finish together cannot drop each other's row.
std::mutex g_recordMutex;

// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string CsvField(const char* text) {
  std::string s = text;
  // Plain text is returned as it is; otherwise the field is quoted and each quote doubled, e.g.
  // a,b"c becomes "a,b""c".
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string quoted = "\"";
  for (char c : s) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// A level with one decimal, "" when it is not finite (a silent peak).
std::string Level(bool measured, double value) {
  // An unmeasured file and an infinite peak both give an empty CSV field.
  if (!measured || !std::isfinite(value)) return "";
  char text[32];
  FormatText(text, sizeof text, "%.1f", value);
  return text;
}

}  // namespace

void FormatLoudnessLine(char* out, size_t capacity, const char* inPath,
                        const LoudnessOutcome& l) {
  if (!l.measured) {
    FormatText(out, capacity, "%s: no measurable audio", inPath);
    return;
  }
  char peak[48];
  if (std::isfinite(l.truePeakDbtp)) {
    FormatText(peak, sizeof peak, "%.1f dBTP", l.truePeakDbtp);
  } else {
    CopyText(peak, "none");
  }
  // Stays empty unless the gain was applied; e.g. gainDb 2.0 with lowered set gives ", gain +2.0
  // dB lowered to the true-peak ceiling".
  char gain[80] = "";
  if (l.normalised) {
    FormatText(gain, sizeof gain, ", gain %+.1f dB%s", l.gainDb,
               l.lowered ? " lowered to the true-peak ceiling" : "");
  }
  FormatText(out, capacity, "%s: %.1f LUFS, LRA %.1f LU, true peak %s%s", inPath, l.integratedLufs,
             l.rangeLu, peak, gain);
}

void FormatLoudnessRow(char* out, size_t capacity, const char* time, const char* inPath,
                       const char* outPath, const LoudnessOutcome& l) {
  char gain[32];
  // The gain column is +0.0 when no gain was applied, so unlike the level columns it is never
  // empty.
  FormatText(gain, sizeof gain, "%+.1f", l.normalised ? l.gainDb : 0.0);
  std::string row = std::string(time) + "," + CsvField(inPath) + "," + CsvField(outPath) + "," +
                    Level(l.measured, l.integratedLufs) + "," + Level(l.measured, l.rangeLu) +
                    "," + Level(l.measured, l.truePeakDbtp) + "," + gain + "\n";
  CopyText(out, capacity, row.c_str());
}

int RecordLoudness(const char* recordPath, const char* inPath, const char* outPath,
                   const LoudnessOutcome& loudness) {
  char line[2 * kPathSize];
  FormatLoudnessLine(line, sizeof line, inPath, loudness);
  LogLine("%s", line);

  LocalTime now;
  GetLocalTimeNow(&now);
  char time[32];
  FormatText(time, sizeof time, "%04d-%02d-%02d %02d:%02d:%02d", now.year, now.month, now.day,
             now.hour, now.minute, now.second);
  char row[3 * kPathSize + 128];
  FormatLoudnessRow(row, sizeof row, time, inPath, outPath, loudness);

  // The lock is taken only after the line is logged and the row is formatted, so it covers just
  // the file's read and rewrite.
  std::lock_guard<std::mutex> lock(g_recordMutex);
  std::string content;
  FileBytes old;
  // A non-empty record is kept whole, with a line break added if its last line lacks one, and the
  // row goes after it; an unreadable or empty record starts again from the header.
  if (ReadWholeFile(recordPath, &old) == 0 && old.size > 0) {
    content.assign(reinterpret_cast<const char*>(old.data), old.size);
    if (content.back() != '\n') content += '\n';
  } else {
    content = kHeader;
  }
  content += row;
  // The record is rewritten in full through a PendingFile rather than extended in place.
  PendingFile file;
  // A short write is caught by Commit, which then leaves the record as it was.
  if (file.Create(recordPath, false) == PlatformResult::kOk) {
    file.file().Write(content.data(), content.size());
    if (file.Commit() == PlatformResult::kOk) return 0;
  }
  // A failure of either Create or Commit ends here: the error is logged and -1 returned, while the
  // loudness line has already been logged.
  char reason[256];
  SystemErrorText(file.LastError(), reason, sizeof reason);
  LogLine("ERROR writing the loudness record %s: %s", recordPath, reason);
  return -1;
}
