// The archive attribute as the converter's "new file" mark, and the lock file
// between converters, on Windows.
#include "layerforge/archive_mark.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/file_lock.h"
#include "platform/home.h"
#include "platform/ui_hooks.h"

namespace {

// Wine keeps no archive attribute on its Unix file systems: every file reads
// as archived, and clearing the attribute has no lasting effect. The mark store
// then takes over, so the checks below hold there as well.
bool KeepsNoArchiveAttribute() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::vector<std::string> g_notices;
void KeepNotice(const char* text) { g_notices.emplace_back(text); }

void Write(const std::string& path, const std::string& bytes, FileMode mode = FileMode::kWrite) {
  File f;
  ASSERT_EQ(0, f.Open(path.c_str(), mode, false));
  ASSERT_EQ(bytes.size(), f.Write(bytes.data(), bytes.size()));
  ASSERT_EQ(0, f.Close());
}

TEST(ArchiveWin32, EveryWriteSetsTheMarkAgain) {
  std::string in = std::string(::testing::TempDir()) + "archive_win32";
  ASSERT_EQ(0, MakeFolder(in.c_str()));
  SetHomeFolder(in.c_str());
  g_notices.clear();
  SetNoticeHook(KeepNotice);
  std::string a = in + "\\a.wav", other = in + "\\other.tmp";

  struct Step {
    const char* name;
    void (*act)(const std::string& a, const std::string& other);
  };
  const Step steps[] = {
      {"created", [](const std::string& a, const std::string&) { Write(a, "first"); }},
      {"rewritten", [](const std::string& a, const std::string&) { Write(a, "second"); }},
      {"appended",
       [](const std::string& a, const std::string&) { Write(a, "+", FileMode::kAppend); }},
      {"replaced by a rename",
       [](const std::string& a, const std::string& other) {
         Write(other, "third");
         ASSERT_EQ(0, RenamePath(other.c_str(), a.c_str()));
       }},
  };
  for (const Step& s : steps) {
    s.act(a, other);
    EXPECT_TRUE(IsArchiveSet(a.c_str())) << s.name;
    ASSERT_EQ(0, ClearArchive(a.c_str())) << s.name;
    EXPECT_FALSE(IsArchiveSet(a.c_str())) << s.name;
  }
  EXPECT_FALSE(IsArchiveSet(in.c_str()));  // folders are never new
  EXPECT_EQ(0, FlushArchiveMarks());
  // Where the attribute stuck, the marks file holds the file's mark and one
  // line per file said so, however often it was cleared.
  std::string marks = in + "\\Layerforge.marks";
  if (KeepsNoArchiveAttribute()) {
    EXPECT_TRUE(PathExists(marks.c_str()));
    ASSERT_EQ(g_notices.size(), 2u);  // a.wav, and a.wav again once replaced
    EXPECT_NE(g_notices[0].find("a.wav: The archive attribute cannot be cleared"),
              std::string::npos)
        << g_notices[0];
  } else {
    EXPECT_FALSE(PathExists(marks.c_str()));
    EXPECT_TRUE(g_notices.empty());
  }
  EXPECT_EQ(0, DeletePath(a.c_str()));
  EXPECT_FALSE(IsArchiveSet(a.c_str()));
  EXPECT_EQ(-1, ClearArchive(a.c_str()));
  SetNoticeHook(nullptr);
  SetHomeFolder(nullptr);
}

TEST(ArchiveWin32, SameFileWhateverTheSpelling) {
  std::string in = std::string(::testing::TempDir()) + "same_file";
  ASSERT_EQ(0, MakeFolder(in.c_str()));
  std::string a = in + "\\same.wav", copy = in + "\\copy.wav";
  Write(a, "data");
  Write(copy, "data");
  struct Case {
    std::string other;
    bool same;
  };
  const Case cases[] = {
      {a, true},
      {in + "\\.\\same.wav", true},
      {in + "\\\\same.wav", true},
      {in + "/SAME.WAV", true},
      {copy, false},
      {in + "\\missing.wav", false},
  };
  File holder;  // a writer that shares nothing does not hide the file's identity
  ASSERT_EQ(0, holder.Open(a.c_str(), FileMode::kAppend, false, FileShare::kNone));
  for (const Case& c : cases) {
    EXPECT_EQ(c.same ? 1 : 0, SameFile(a.c_str(), c.other.c_str())) << c.other;
  }
  holder.Close();
  EXPECT_EQ(0, DeletePath(a.c_str()));
  EXPECT_EQ(0, DeletePath(copy.c_str()));
}

TEST(FileLockWin32, SecondHolderWaitsItsTurn) {
  std::string path = std::string(::testing::TempDir()) + "converter.lock";
  FileLock first, second;
  ASSERT_EQ(0, first.Lock(path.c_str()));
  EXPECT_TRUE(first.IsLocked());
  EXPECT_EQ(-1, second.TryLock(path.c_str()));
  EXPECT_FALSE(second.IsLocked());
  first.Unlock();
  EXPECT_EQ(0, second.TryLock(path.c_str()));
  EXPECT_EQ(-1, first.TryLock(path.c_str()));
  second.Unlock();
  EXPECT_EQ(0, DeletePath(path.c_str()));
}

}  // namespace
