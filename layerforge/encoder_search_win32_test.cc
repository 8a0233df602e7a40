// The encoder library is loaded only by its path: a Vendle2.Dll planted in the
// current folder or in a folder on PATH is never loaded, also with no library
// in the program's folder for the loader to find first.
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "layerforge/encoder_binding.h"
#include "platform/library.h"

namespace fs = std::filesystem;

namespace {

TEST(EncoderSearch, PlantedLibraryInCurrentFolderOrOnPathIsNotLoaded) {
  const char* build = std::getenv("ORVO_TEST_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  fs::path planted = fs::path(build) / "test-libs" / "planted" / "Vendle2.Dll";
  ASSERT_TRUE(fs::exists(planted));
  // This test program's folder holds no Vendle2.Dll, so only the search could
  // find one.
  char self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(nullptr, self, sizeof self), 0u);
  ASSERT_FALSE(fs::exists(fs::path(self).parent_path() / "Vendle2.Dll"));

  fs::path root = fs::path(::testing::TempDir()) / "encoder_search";
  fs::remove_all(root);
  fs::create_directories(root / "current");
  fs::create_directories(root / "onpath");
  fs::copy_file(planted, root / "current" / "Vendle2.Dll");
  fs::copy_file(planted, root / "onpath" / "Vendle2.Dll");
  fs::path marker = root / "current" / "planted-vendle2.ran";

  char oldPath[32768];
  DWORD n = GetEnvironmentVariableA("PATH", oldPath, sizeof oldPath);
  ASSERT_LT(n, sizeof oldPath);
  std::string path = (root / "onpath").string() + ";" + oldPath;
  ASSERT_TRUE(SetEnvironmentVariableA("PATH", path.c_str()));
  fs::path oldCurrent = fs::current_path();
  fs::current_path(root / "current");

  RestrictLibrarySearch();
  SetEncoderLibraryFolder(nullptr);
  EXPECT_EQ(LoadEncoder(2), 0);
  EXPECT_FALSE(fs::exists(marker)) << "the planted library was loaded";
  UnloadEncoder();

  // The planted library is a working one: by its path it loads and marks.
  LibraryHandle direct = OpenLibrary((root / "current" / "Vendle2.Dll").string().c_str());
  EXPECT_NE(direct, nullptr);
  EXPECT_NE(LibrarySymbol(direct, "beCloseStream"), nullptr);
  EXPECT_TRUE(fs::exists(marker));
  CloseLibrary(direct);
  // A bare name is refused outright.
  EXPECT_EQ(OpenLibrary("Vendle2.Dll"), nullptr);

  fs::current_path(oldCurrent);
  SetEnvironmentVariableA("PATH", oldPath);
  fs::remove_all(root);
}

}  // namespace
