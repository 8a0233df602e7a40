// What the tests that run layerforge-cli as a program share: the built
// program, a fresh folder pair with a home folder per test, and reading and
// counting in what the program printed. Tests only.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace cli_test {

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Times part occurs in text.
inline int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The layerforge-cli of this build; an empty path when it was not built.
inline fs::path BuiltCli() {
  const char* build = std::getenv("ORVO_TEST_BUILD_DIR");
  fs::path cli = build ? fs::path(build) / "bin" / "layerforge-cli" : fs::path();
  return fs::exists(cli) ? cli : fs::path();
}

// A new, empty folder named name in the test's scratch folder, holding empty
// "in", "out" and "home" folders.
inline fs::path FreshRoot(const std::string& name) {
  fs::path root = fs::path(::testing::TempDir()) / name;
  fs::remove_all(root);
  for (const char* folder : {"in", "out", "home"}) fs::create_directories(root / folder);
  return root;
}

}  // namespace cli_test
