// The folder listing's attributes on Windows: the archive attribute that every
// write sets and the converter clears, the directory flag and the times.
#include "platform/folder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/file.h"
#include "platform/ui_hooks.h"

namespace {

// Wine keeps no archive attribute on its Unix file systems: every file reads
// as archived, and clearing the attribute has no lasting effect.
bool KeepsNoArchiveAttribute() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

const FolderEntry* Find(const std::vector<FolderEntry>& entries, const char* name) {
  for (const FolderEntry& e : entries) {
    if (std::strcmp(e.name, name) == 0) return &e;
  }
  return nullptr;
}

TEST(FolderWin32, ArchiveAttributeFollowsWrites) {
  std::string dir = std::string(::testing::TempDir()) + "archive_listing";
  ASSERT_EQ(0, MakeFolder(dir.c_str()));
  std::string wav = dir + "\\take.wav", sub = dir + "\\sub";
  ASSERT_EQ(0, MakeFolder(sub.c_str()));
  File f;
  ASSERT_EQ(0, f.Open(wav.c_str(), FileMode::kWrite, false));
  ASSERT_EQ(6u, f.Write("RIFF..", 6));
  ASSERT_EQ(0, f.Close());

  std::vector<FolderEntry> entries;
  ASSERT_EQ(0, ListFolder(dir.c_str(), &entries));
  ASSERT_EQ(2u, entries.size());
  const FolderEntry* e = Find(entries, "take.wav");
  ASSERT_NE(nullptr, e);
  EXPECT_TRUE(e->archive);
  EXPECT_FALSE(e->isDirectory);
  EXPECT_EQ(6, e->size);
  // Written a moment ago: the time counts from 1970 and lies in this century.
  EXPECT_GT(e->modified, 946684800LL * 1000000000LL);
  const FolderEntry* d = Find(entries, "sub");
  ASSERT_NE(nullptr, d);
  EXPECT_TRUE(d->isDirectory);

  ASSERT_TRUE(SetFileAttributesA(wav.c_str(), FILE_ATTRIBUTE_NORMAL));
  ASSERT_EQ(0, ListFolder((dir + "\\").c_str(), &entries));  // a trailing separator works too
  ASSERT_NE(nullptr, Find(entries, "take.wav"));
  bool clearable = !KeepsNoArchiveAttribute();
  if (clearable) {
    EXPECT_FALSE(Find(entries, "take.wav")->archive);
  }

  ASSERT_EQ(0, f.Open(wav.c_str(), FileMode::kAppend, false));
  ASSERT_EQ(1u, f.Write("x", 1));
  ASSERT_EQ(0, f.Close());
  ASSERT_EQ(0, ListFolder(dir.c_str(), &entries));
  EXPECT_TRUE(Find(entries, "take.wav")->archive);

  EXPECT_EQ(0, DeletePath(wav.c_str()));
  EXPECT_TRUE(RemoveDirectoryA(sub.c_str()));
  EXPECT_TRUE(RemoveDirectoryA(dir.c_str()));
  EXPECT_EQ(-1, ListFolder(dir.c_str(), &entries));
  if (!clearable) GTEST_SKIP() << "Wine keeps no archive attribute; clearing was not checked";
}

std::vector<std::string> g_notices;
void KeepNotice(const char* text) { g_notices.emplace_back(text); }

// Names the ANSI code page cannot express come through as names that open the
// same file (their short names), or, where the volume keeps none, are left out
// with one notice per file and run. Never a "?" name that opens nothing.
TEST(FolderWin32, NamesOutsideTheCodePageOpenOrAreTold) {
  std::string dir = std::string(::testing::TempDir()) + "code_page";
  ASSERT_EQ(0, MakeFolder(dir.c_str()));
  std::wstring wideDir(dir.begin(), dir.end());  // the temporary folder's name is ASCII
  const wchar_t* names[] = {L"\u0414\u043e\u0440\u043e\u0436\u043a\u0430.wav",
                            L"\u0141\u00f3d\u017a.wav", L"plain.wav"};
  for (size_t i = 0; i < 3; ++i) {
    HANDLE h = CreateFileW((wideDir + L"\\" + names[i]).c_str(), GENERIC_WRITE, 0, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char content = static_cast<char>('0' + i);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(h, &content, 1, &written, nullptr));
    CloseHandle(h);
  }
  g_notices.clear();
  SetNoticeHook(KeepNotice);
  std::vector<FolderEntry> entries;
  ASSERT_EQ(0, ListFolder(dir.c_str(), &entries));
  ASSERT_EQ(0, ListFolder(dir.c_str(), &entries));  // a second pass tells nothing new
  SetNoticeHook(nullptr);

  std::string opened;
  for (const FolderEntry& e : entries) {
    EXPECT_EQ(std::strchr(e.name, '?'), nullptr) << e.name;
    File f;
    ASSERT_EQ(0, f.Open((dir + "\\" + e.name).c_str(), FileMode::kRead, false)) << e.name;
    char c = 0;
    ASSERT_EQ(1, f.Read(&c, 1)) << e.name;
    opened.push_back(c);
  }
  for (const std::string& n : g_notices) {
    EXPECT_NE(n.find(": cannot be read under this code page"), std::string::npos) << n;
    EXPECT_EQ(n.compare(0, dir.size(), dir), 0) << n;
  }
  EXPECT_NE(opened.find('2'), std::string::npos) << "plain.wav is listed as it is";
  EXPECT_EQ(opened.size() + g_notices.size(), 3u) << "each file opens or is told of, once";
  for (const FolderEntry& e : entries) DeletePath((dir + "\\" + e.name).c_str());
}

TEST(ClockWin32, WeekdayMatchesTheDate) {
  LocalTime t;
  GetLocalTimeNow(&t);
  ASSERT_GE(t.year, 2000);
  // Sakamoto's rule, 0 = Sunday.
  static const int kMonthOffset[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  int y = t.month < 3 ? t.year - 1 : t.year;
  int weekday = (y + y / 4 - y / 100 + y / 400 + kMonthOffset[t.month - 1] + t.day) % 7;
  EXPECT_EQ(weekday, t.weekday);
  EXPECT_TRUE(t.millisecond >= 0 && t.millisecond <= 999);
}

}  // namespace
