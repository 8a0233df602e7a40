// What the audio processing costs: the same ten-minute WAVE (stereo 44.1 kHz,
// 16-bit) converted to Layer II at 256 kbit/s stereo three ways, side by side
// in one run and in turn, so that the machine's load falls on all alike
// (four ways: the first pass of normalisation costs less where the file is
// loud enough for its true peak not to matter, see "processed, loud target"):
//
//   plain      the 16-bit path without the loudness tap (the encoding as it
//              was before the audio settings)
//   measured   the defaults: the 16-bit path with the loudness measurement
//   processed  measurement, normalisation to -23 LUFS (the file read twice)
//              and resampling to 48 kHz
//   processed, loud target
//              the same to -12 LUFS, a gain up close enough to the true-peak
//              ceiling that the first pass measures the true peak as well
//
// Prints the wall and CPU time of each run, the medians and the ratios to
// plain (goals: measured at most 1.15, processed at most 1.6), and the load
// average before and after. Run from the build folder, inside the build lock:
//   bench/conversion_bench [library folder] [work folder] [runs]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_usage.h"
#include "bench/bench_wave.h"
#include "common/log_list.h"
#include "layerforge/audio_conversion.h"
#include "layerforge/encoder_binding.h"
#include "platform/home.h"

namespace {

class QuietSink : public LogSink {
 public:
  void AddLine(const char* line, bool) override { last = line; }
  std::string last;
};

struct Way {
  const char* name;
  bool tap;
  AudioSettings audio;
  std::vector<double> wall, cpu;
};

}  // namespace

int main(int argc, char** argv) {
  std::string libraries = argc > 1 ? argv[1] : "bin";
  std::string work = argc > 2 ? argv[2] : ".";
  int runs = argc > 3 ? std::atoi(argv[3]) : 3;
  SetHomeFolder(work.c_str());
  QuietSink sink;
  LogInit(&sink);
  SetEncoderLibraryFolder(libraries.c_str());
  std::string wave = work + "/conversion_bench.wav";
  std::string out = work + "/conversion_bench.mp2";
  if (!WriteTestWave(wave, 600)) {
    std::printf("cannot write %s\n", wave.c_str());
    return 1;
  }
  AudioSettings processed;
  processed.Normalize = true;
  processed.OutputSampleRate = 48000;
  AudioSettings louder = processed;
  louder.TargetLufs = -12.0;
  Way ways[] = {{"plain", false, {}, {}, {}},
                {"measured", true, {}, {}, {}},
                {"processed", true, processed, {}, {}},
                {"processed, loud target", true, louder, {}, {}}};
  std::string loadBefore = LoadAverage();
  for (int run = 0; run < runs; ++run) {
    for (Way& way : ways) {
      StreamInfo request;
      request.frequency = 44100;
      request.channels = 2;
      request.bitrate = 256;
      request.layer = 2;
      char outcome[1024];
      LoudnessOutcome loudness;
      bool measured = false;
      double cpu = CpuSeconds();
      auto start = std::chrono::steady_clock::now();
      ConversionResult result =
          way.tap ? EncodeWithAudioSettings(wave.c_str(), out.c_str(), out.c_str(), &request,
                                            way.audio, outcome, sizeof outcome, &loudness, &measured)
                  : EncodeWaveToMpegAs(wave.c_str(), out.c_str(), out.c_str(), &request, nullptr,
                                       nullptr, outcome, sizeof outcome);
      way.wall.push_back(Seconds(start));
      way.cpu.push_back(CpuSeconds() - cpu);
      if (result != ConversionResult::kDone) {
        std::printf("%s failed: %s\n", way.name, sink.last.c_str());
        return 1;
      }
      std::printf("run %d %-22s wall %6.2f s  cpu %6.2f s", run + 1, way.name, way.wall.back(),
                  way.cpu.back());
      if (measured && loudness.measured) {
        std::printf("  (%.1f LUFS, %.1f dBTP", loudness.integratedLufs, loudness.truePeakDbtp);
        if (loudness.normalised) {
          std::printf(", gain %+.1f dB%s", loudness.gainDb, loudness.lowered ? ", lowered" : "");
        }
        std::printf(")");
      }
      std::printf("\n");
    }
  }
  std::string loadAfter = LoadAverage();
  std::printf("\n| Way | wall (median) | CPU (median) | wall ratio | CPU ratio |\n|---|---|---|---|---|\n");
  for (const Way& way : ways) {
    std::printf("| %s | %.2f s | %.2f s | %.2f | %.2f |\n", way.name, Median(way.wall),
                Median(way.cpu), Median(way.wall) / Median(ways[0].wall),
                Median(way.cpu) / Median(ways[0].cpu));
  }
  std::printf("\nload average (1 and 5 min) %s before, %s after; %d runs of each\n", loadBefore.c_str(),
              loadAfter.c_str(), runs);
  std::remove(wave.c_str());
  std::remove(out.c_str());
  return 0;
}
