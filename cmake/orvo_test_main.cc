// The main of every unit-test program. CTest runs each test case as its own
// process, several at a time, so each process gets a scratch folder of its own:
// TEST_TMPDIR (and TEMP/TMP on Windows), which testing::TempDir() returns.
// The folder is removed when every test passed and kept for a look otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#define ORVO_GETPID _getpid
#else
#include <unistd.h>
#define ORVO_GETPID getpid
#endif

namespace {

void SetEnv(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

std::filesystem::path MakeScratchFolder() {
  std::error_code ec;
  std::filesystem::path base;
  if (const char* given = std::getenv("TEST_TMPDIR"); given && *given) {
    base = given;
  } else {
    base = std::filesystem::temp_directory_path(ec);
    if (ec) base = ".";
  }
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path p =
        base / ("orvo-test-" + std::to_string(ORVO_GETPID()) + "-" + std::to_string(rd() % 1000000));
    if (std::filesystem::create_directories(p, ec)) return p;
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  std::filesystem::path scratch = MakeScratchFolder();
  if (!scratch.empty()) {
    SetEnv("TEST_TMPDIR", scratch.string());
#ifdef _WIN32
    SetEnv("TEMP", scratch.string());
    SetEnv("TMP", scratch.string());
#endif
  }
  int result = RUN_ALL_TESTS();
  if (result == 0 && !scratch.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
  }
  return result;
}
