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
#include "platform/home.h"

namespace {

class PrintSink : public LogSink {
 public:
  void AddLine(const char* line, bool) override { std::printf("  log: %s\n", line); }
};

bool WriteTestWave(const std::string& path, int seconds) {
  WaveFile wave;
  wave.channels = 2;
  wave.fileBits = wave.sampleBits = 16;
  wave.formatTag = 1;
  wave.frequency = 44100;
  if (WaveCreate(path.c_str(), &wave) < 0) return false;
  std::vector<int16_t> block(2 * 44100);
  uint32_t noise = 1;
  for (int s = 0; s < seconds; ++s) {
    for (int i = 0; i < 44100; ++i) {
      double t = (s * 44100 + i) / 44100.0;
      noise = noise * 1664525u + 1013904223u;
      int n = static_cast<int>(noise >> 20) - 2048;
      block[2 * i] = static_cast<int16_t>(8000 * std::sin(2 * std::numbers::pi * 440 * t) + n);
      block[2 * i + 1] = static_cast<int16_t>(6000 * std::sin(2 * std::numbers::pi * 660 * t) + n);
    }
    if (WaveWrite(&wave, block.data(), block.size() * 2) != 0) return false;
  }
  return WaveClose(&wave) == 0;
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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
