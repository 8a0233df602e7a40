// Two layerforge-cli processes watching one folder pair, deleting originals,
// one of them stopped at a random moment: every file is converted once, every
// output is whole, no original is lost and no partial file is left behind.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "layerforge/cli/cli_test_support.h"
#include "layerforge/test_bytes.h"

namespace fs = std::filesystem;

namespace {

using cli_test::Count;
using cli_test::ReadText;

// Lines of text holding both parts.
int CountLines(const std::string& text, const std::string& a, const std::string& b) {
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) n += line.find(a) != std::string::npos && line.find(b) != std::string::npos;
  return n;
}

// ffprobe's duration of a file in seconds; 0 when it cannot tell.
double Duration(const fs::path& path) {
  std::string out = path.string() + ".duration";
  std::string command = "ffprobe -v error -show_entries format=duration -of csv=p=0 '" +
                        path.string() + "' > '" + out + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return 0;
  return std::atof(ReadText(out).c_str());
}

Bytes Tone(double seconds, int pitch) {
  std::vector<int16_t> samples(static_cast<size_t>(44100 * seconds));
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(6000 * std::sin(6.283185307 * pitch * i / 44100.0));
  return SimpleWave(1, 1, 44100, 16, SampleBytes(samples));
}

pid_t StartConverter(const fs::path& cli, const fs::path& home, const std::string& in,
                     const std::string& out, const fs::path& log) {
  pid_t pid = fork();
  if (pid == 0) {
    setenv("ORVO_HOME", home.c_str(), 1);
    if (!freopen(log.c_str(), "w", stdout)) _exit(127);
    if (!freopen("/dev/null", "w", stderr)) _exit(127);
    execl(cli.c_str(), cli.c_str(), "--in", in.c_str(), "--out", out.c_str(), "--extension",
          "mp2", "--channels", "mono", "--bitrate", "64", "--delete", static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

TEST(TwoConverters, OneFolderPairOneStoppedAtRandomNothingLostNothingTwice) {
  fs::path cli = cli_test::BuiltCli();
  if (cli.empty()) GTEST_SKIP() << "layerforge-cli not built";
  if (std::system("command -v ffprobe > /dev/null 2>&1") != 0) GTEST_SKIP() << "ffprobe missing";
  fs::path root = cli_test::FreshRoot("lfcli_two");

  constexpr int kFiles = 50;
  auto seconds = [](int i) { return 0.3 + 0.02 * i; };
  for (int i = 0; i < kFiles; ++i)
    WriteBytes((root / "in" / ("f" + std::to_string(i) + ".wav")).string(),
               Tone(seconds(i), 300 + 10 * i));

  std::string in = (root / "in").string(), out = (root / "out").string();
  pid_t first = StartConverter(cli, root / "home", in, out, root / "first.txt");
  pid_t second = StartConverter(cli, root / "home", in, out, root / "second.txt");
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  std::mt19937 random(std::random_device{}());
  int stopAfter = 1000 + static_cast<int>(random() % 2500);  // ms: before, during or after the work
  usleep(static_cast<useconds_t>(stopAfter) * 1000);
  kill(first, SIGINT);
  int status = 0;
  waitpid(first, &status, 0);

  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  auto remaining = [&] {
    int n = 0;
    for (int i = 0; i < kFiles; ++i) n += fs::exists(root / "in" / ("f" + std::to_string(i) + ".wav"));
    return n;
  };
  while (remaining() > 0 && std::chrono::steady_clock::now() < deadline) usleep(100000);
  usleep(1500000);  // a last pass of the survivor, which must find nothing to do
  kill(second, SIGINT);
  waitpid(second, &status, 0);

  std::string log = ReadText(root / "first.txt") + ReadText(root / "second.txt");
  EXPECT_EQ(0, remaining()) << log;
  for (int i = 0; i < kFiles; ++i) {
    std::string name = "f" + std::to_string(i);
    // A conversion cut short by the stop ("ABORT") is taken again by the other.
    EXPECT_EQ(1, CountLines(log, "/" + name + ".wav --> ", "encoded Ok"))
        << name << " converted once\n" << log;
    EXPECT_EQ(1, Count(log, "/" + name + ".wav deleted")) << name;
    fs::path output = root / "out" / (name + ".mp2");
    ASSERT_TRUE(fs::exists(output)) << name;
    // 64 kbps: 8000 bytes a second, give or take the encoder's delay.
    EXPECT_NEAR(8000 * seconds(i), static_cast<double>(fs::file_size(output)), 1000)
        << name << " whole";
    if (i % 10 == 3) {
      EXPECT_NEAR(seconds(i), Duration(output), 0.1) << name << " decodes whole";
    }
  }
  for (const auto& entry : fs::directory_iterator(root / "out")) {
    std::string name = entry.path().filename().string();
    EXPECT_TRUE(name.ends_with(".mp2") || name.ends_with(".duration")) << "left behind: " << name;
  }
  EXPECT_EQ(0, Count(log, "ERROR")) << log;
  std::cout << "first converter stopped after " << stopAfter << " ms\n";
}

}  // namespace
#endif
