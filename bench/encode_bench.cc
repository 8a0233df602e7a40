// Encode speed: a ten-minute stereo 44.1 kHz WAVE converted to Layer II at
// 128 kbit/s by our encode path (EncodeWaveToMpeg over libvendle2.so) and by
// the twolame command on the same file with the same settings. Prints both
// times and their ratio. Run from the build folder:
//   bench/encode_bench [library folder] [work folder]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "common/log_list.h"
#include "layerforge/encoder_binding.h"
#include "layerforge/wave_file.h"
#include "bench/bench_wave.h"
#include "platform/home.h"

namespace {

class PrintSink : public LogSink {
 public:
  void AddLine(const char* line, bool) override { std::printf("  log: %s\n", line); }
};


}  // namespace

int main(int argc, char** argv) {
  std::string libraries = argc > 1 ? argv[1] : "bin";
  std::string work = argc > 2 ? argv[2] : ".";
  SetHomeFolder(work.c_str());
  PrintSink sink;
  LogInit(&sink);
  SetEncoderLibraryFolder(libraries.c_str());

  std::string wave = work + "/encode_bench.wav";
  std::string ours = work + "/encode_bench_ours.mp2";
  std::string theirs = work + "/encode_bench_twolame.mp2";
  if (!WriteTestWave(wave, 600)) {
    std::printf("cannot write %s\n", wave.c_str());
    return 1;
  }
  StreamInfo request;
  request.frequency = 44100;
  request.channels = 2;
  request.bitrate = 128;
  request.layer = 2;

  auto start = std::chrono::steady_clock::now();
  int result = EncodeWaveToMpeg(wave.c_str(), ours.c_str(), &request, nullptr, nullptr);
  double oursSeconds = Seconds(start);
  if (result != 0) return 1;

  // Same settings: stereo, 128 kbit/s, padding, copyright bit, not original.
  std::string command = "twolame --quiet -m s -b 128 -d -c -o '" + wave + "' '" + theirs + "'";
  start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) {
    std::printf("twolame failed\n");
    return 1;
  }
  double theirsSeconds = Seconds(start);

  std::printf("ours    %.2f s\ntwolame %.2f s\nratio   %.2f\n", oursSeconds, theirsSeconds,
              oursSeconds / theirsSeconds);
  std::remove(wave.c_str());
  std::remove(ours.c_str());
  std::remove(theirs.c_str());
  return 0;
}
