// A batch dropped at once: forty one-minute WAVE files (stereo 44.1 kHz,
// 16-bit, a tone in each channel over noise) converted to Layer II at
// 256 kbit/s stereo by one watcher pass, with one conversion at a time and
// with two at once, in turn in one run so that the machine's load falls on
// both alike. The pass is timed alone: a first pass sees the files, the
// watcher's clock is moved past the quiet time, and the second pass, which
// converts them all, is the one measured. Each run starts from a fresh home
// folder (every file new) and an empty output folder; the outputs of two at
// once are checked against those of one at a time, byte for byte.
//
// Prints each run's wall and CPU time, the medians, the ratio of two at once
// to one at a time (goal: at most 0.6 on a two-core machine) and the load
// average before and after. Run from the build folder, inside the build lock:
//   bench/batch_bench [library folder] [work folder] [runs]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_usage.h"
#include "bench/bench_wave.h"
#include "common/log_list.h"
#include "layerforge/encoder_binding.h"
#include "layerforge/quiet_time.h"
#include "layerforge/settings.h"
#include "layerforge/watcher.h"
#include "layerforge/watcher_context.h"
#include "platform/clock.h"
#include "platform/home.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 40;
constexpr int kSeconds = 60;

class QuietSink : public LogSink {
 public:
  void AddLine(const char*, bool) override {}
};

// The system's world with its clock moved on, so that the quiet time passes
// without waiting for it.
class BenchContext : public WatcherContext {
 public:
  long long Now() override { return WallClockNanoseconds() + ahead; }
  long long ahead = 0;
};

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Way {
  int atOnce;
  std::vector<double> wall, cpu;
};

}  // namespace

int main(int argc, char** argv) {
  std::string libraries = argc > 1 ? argv[1] : "bin";
  fs::path work = fs::absolute(argc > 2 ? argv[2] : "batch_bench");
  int runs = argc > 3 ? std::atoi(argv[3]) : 3;
  QuietSink sink;
  LogInit(&sink);
  SetEncoderLibraryFolder(libraries.c_str());
  BenchContext context;
  fs::path in = work / "in", out = work / "out";
  fs::create_directories(in);
  std::string first = (in / "batch00.wav").string();
  if (!fs::exists(first) && !WriteTestWave(first, kSeconds)) {
    std::printf("cannot write %s\n", first.c_str());
    return 1;
  }
  for (int i = 1; i < kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "batch%02d.wav", i);
    if (!fs::exists(in / name)) fs::copy_file(first, in / name);
  }

  ConverterSettings settings;
  std::snprintf(settings.InDir, sizeof settings.InDir, "%s", in.string().c_str());
  std::snprintf(settings.OutDir, sizeof settings.OutDir, "%s", out.string().c_str());
  settings.BitRateIndex = 7;  // 256 kbit/s stereo
  settings.ChannelsIndex = 1;
  std::snprintf(settings.Extension, sizeof settings.Extension, "mp2");
  PutSettings(settings);

  Way ways[] = {{1, {}, {}}, {2, {}, {}}};
  std::map<std::string, std::string> alone;  // outputs of one at a time
  std::string loadBefore = LoadAverage();
  for (int run = 0; run < runs; ++run) {
    for (Way& way : ways) {
      fs::path home = work / ("home-" + std::to_string(run) + "-" + std::to_string(way.atOnce));
      fs::remove_all(home);
      fs::create_directories(home);
      fs::remove_all(out);
      fs::create_directories(out);
      SetHomeFolder(home.string().c_str());
      AudioSettings audio;
      audio.ConversionsAtOnce = way.atOnce;
      PutAudioSettings(audio);
      InputWatcher watcher(&context);
      PassSummary seen;
      watcher.Pass(&seen);  // the files are new to this watcher: they wait
      context.ahead += 3600LL * kNanosecondsPerSecond;
      double cpu = CpuSeconds();
      auto start = std::chrono::steady_clock::now();
      PassSummary pass;
      watcher.Pass(&pass);
      way.wall.push_back(Seconds(start));
      way.cpu.push_back(CpuSeconds() - cpu);
      if (pass.converted != kFiles) {
        std::printf("%d at once: %d of %d files converted\n", way.atOnce, pass.converted, kFiles);
        return 1;
      }
      for (const auto& entry : fs::directory_iterator(out)) {
        std::string name = entry.path().filename().string();
        std::string bytes = Contents(entry.path());
        if (way.atOnce == 1) {
          alone[name] = bytes;
        } else if (alone[name] != bytes) {
          std::printf("%s: the output of %d at once differs from one at a time\n", name.c_str(),
                      way.atOnce);
          return 1;
        }
      }
      std::printf("run %d  %d at once  wall %6.2f s  cpu %6.2f s\n", run + 1, way.atOnce,
                  way.wall.back(), way.cpu.back());
      fs::remove_all(home);
    }
  }
  std::string loadAfter = LoadAverage();
  SetHomeFolder(nullptr);
  std::printf("\n| Conversions at once | wall (median) | CPU (median) | wall ratio |\n|---|---|---|---|\n");
  for (const Way& way : ways) {
    std::printf("| %d | %.2f s | %.2f s | %.2f |\n", way.atOnce, Median(way.wall), Median(way.cpu),
                Median(way.wall) / Median(ways[0].wall));
  }
  std::printf("\nload average (1 and 5 min) before: %s, after: %s; outputs identical\n",
              loadBefore.c_str(), loadAfter.c_str());
  fs::remove_all(out);
  return 0;
}
