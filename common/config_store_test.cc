#include "common/config_store.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "platform/file.h"
#include "platform/home.h"
#include "platform/pending_file.h"

namespace {

std::string Text() {
  size_t length = 0;
  const char* text = ConfigText(&length);
  return std::string(text, length);
}

void LoadText(const std::string& text) {
  ConfigLoadFromMemory(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// How the store ends a line on disk (it writes in text mode).
#if defined(_WIN32)
const std::string kEol = "\r\n";
#else
const std::string kEol = "\n";
#endif

std::string ReadFile(const std::string& path) {
  FileBytes bytes;
  if (ReadWholeFile(path.c_str(), &bytes) != 0) return "<missing>";
  return std::string(reinterpret_cast<const char*>(bytes.data), bytes.size);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  File f;
  ASSERT_EQ(0, f.Open(path.c_str(), FileMode::kWrite, false));
  ASSERT_EQ(bytes.size(), f.Write(bytes.data(), bytes.size()));
  ASSERT_EQ(0, f.Close());
}

// A fresh folder of its own for each test that touches files.
std::string FreshFolder(const char* name) {
  std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

TEST(ConfigStore, SetReplacesFirstRunAndAppendsOrDeletes) {
  struct Case {
    const char* name;
    const char* text;
    const char* key;
    bool remove;
    int result;
    const char* expected;
  } cases[] = {
      {"first run only", "A=1\nB=2\nA=3\n", "A", false, 0, "A=9\nB=2\nA=3\n"},
      {"whole run", "A=1\nA=2\nB=3\n", "A", false, 0, "A=9\nB=3\n"},
      {"prefix key kept", "AB=1\nA=2\n", "A", false, 0, "AB=1\nA=9\n"},
      {"not at line start", "xA=1\n", "A", false, 0, "xA=1\nA=9\n"},
      {"appended", "B=2\n", "A", false, 0, "B=2\nA=9\n"},
      {"empty text", "", "A", false, 0, "A=9\n"},
      {"last line without newline", "B=2\nA=7", "A", false, 0, "B=2\nA=9\n"},
      {"appended after a line without newline", "B=2", "A", false, 0, "B=2\nA=9\n"},
      {"other lines carried", "; note\nA=1\n\nZ\n", "A", false, 0, "; note\nA=9\n\nZ\n"},
      {"delete first line only", "A=1\nB=2\nA=3\n", "A", true, 0, "B=2\nA=3\n"},
      {"delete last line without newline", "B=2\nA=1", "A", true, 0, "B=2\n"},
      {"delete missing", "AB=1\n", "A", true, -1, "AB=1\n"},
  };
  for (const Case& c : cases) {
    LoadText(c.text);
    int32_t nine = 9;
    EXPECT_EQ(c.result, ConfigSet(c.key, c.remove ? nullptr : &nine, CFG_INT)) << c.name;
    EXPECT_EQ(c.expected, Text()) << c.name;
    ConfigRelease();
  }
}

TEST(ConfigStore, GetByType) {
  LoadText(
      "TopX=5\nTop=7\nByte=200\nNeg=-12x\nNone=abc\nBig=99999999999\nF=1.5e2\nD=0.125\n"
      "S=hello world\nLast=3");
  struct Case {
    const char* key;
    int flags;
    int result;
    double value;
  } cases[] = {
      {"Top", CFG_INT, 0, 7},           {"Byte", CFG_BYTE, 0, -56},
      {"Neg", CFG_INT, 0, -12},         {"None", CFG_INT, 0, 0},
      {"Big", CFG_INT, 0, INT_MAX},     {"F", CFG_FLOAT, 0, 150},
      {"D", CFG_DOUBLE, 0, 0.125},      {"Last", CFG_INT, -1, 0},
      {"Missing", CFG_INT, -1, 0},      {"Top", CFG_INT | CFG_BYTE, 0, 7},
  };
  for (const Case& c : cases) {
    union {
      int8_t i8;
      int32_t i32;
      float f;
      double d;
    } out{};
    EXPECT_EQ(c.result, ConfigGet(c.key, &out, c.flags)) << c.key;
    if (c.result != 0) continue;
    double got = (c.flags & CFG_BYTE) != 0 ? out.i8
                 : (c.flags & CFG_INT) != 0 ? out.i32
                 : (c.flags & CFG_FLOAT) != 0 ? out.f
                                              : out.d;
    EXPECT_EQ(c.value, got) << c.key;
  }
  char text[kConfigTextSize];
  ASSERT_EQ(0, ConfigGet("S", text, CFG_STRING));
  EXPECT_STREQ("hello world", text);
  ConfigRelease();
}

TEST(ConfigStore, NumbersAreWrittenAsDecimalAndG) {
  LoadText("");
  int8_t byte = -3;
  int32_t integer = -2147483647;
  float f = 0.1f;
  double d = 3.14159265358979;
  ConfigSet("B", &byte, CFG_BYTE);
  ConfigSet("I", &integer, CFG_INT);
  ConfigSet("F", &f, CFG_FLOAT);
  ConfigSet("D", &d, CFG_DOUBLE);
  EXPECT_EQ("B=-3\nI=-2147483647\nF=0.1\nD=3.14159\n", Text());
  ConfigRelease();
}

TEST(ConfigStore, ListsWithNext) {
  LoadText("K=old1\nK=old2\nM=1\nK=later\n");
  const char* values[] = {"x", "y", "z"};
  for (const char* v : values) {
    char value[kConfigTextSize];
    std::strcpy(value, v);
    ASSERT_EQ(0, ConfigSet("K", value, CFG_STRING | CFG_NEXT));
  }
  EXPECT_EQ("K=x\nK=y\nK=z\nM=1\nK=later\n", Text());
  // Reading goes on after the line last written while the key stays the same.
  char value[kConfigTextSize];
  ASSERT_EQ(0, ConfigGet("K", value, CFG_STRING | CFG_NEXT));
  EXPECT_STREQ("later", value);
  // Another key in between starts the list again from the top.
  int32_t m = 0;
  ConfigGet("M", &m, CFG_INT);
  const char* expected[] = {"x", "y", "z", "later"};
  for (const char* e : expected) {
    ASSERT_EQ(0, ConfigGet("K", value, CFG_STRING | CFG_NEXT)) << e;
    EXPECT_STREQ(e, value);
  }
  EXPECT_EQ(-1, ConfigGet("K", value, CFG_STRING | CFG_NEXT));
  ConfigRelease();
}

TEST(ConfigStore, LineBreaksAreEscapedInTextValues) {
  LoadText("");
  char value[kConfigTextSize] = "two\r\nlines and \x8A here";
  ASSERT_EQ(0, ConfigSet("T", value, CFG_STRING));
  EXPECT_EQ("T=two\x8D\x8Alines and \x8A here\n", Text());
#if defined(_WIN32)
  // The caller's text comes back with its escapes cleared, 0x8A included.
  EXPECT_STREQ("two\r\nlines and \n here", value);
#else
  // A save never changes the caller's text.
  EXPECT_STREQ("two\r\nlines and \x8A here", value);
#endif
  char back[kConfigTextSize];
  ASSERT_EQ(0, ConfigGet("T", back, CFG_STRING));
  // A lone 0x8A is no UTF-8 letter: it reads as a line feed on both sides.
  EXPECT_STREQ("two\r\nlines and \n here", back);

  char raw[kConfigTextSize] = "a\nb";
  ASSERT_EQ(0, ConfigSet("R", raw, 0));
#if defined(_WIN32)
  // Without CFG_STRING the caller's text stays escaped.
  EXPECT_STREQ("a\x8A" "b", raw);
#else
  EXPECT_STREQ("a\nb", raw);
#endif
  ConfigRelease();
}

// On Linux texts are UTF-8: letters whose bytes include 0x8A or 0x8D read
// back as they were written, and line breaks around them still round-trip.
// Windows reads every such byte as an escape, as its code pages need.
TEST(ConfigStore, Utf8LettersSurviveOnLinux) {
  const char* cases[] = {
      "/srv/Zpr\xC3\xA1vy_\xC4\x8D",        // Zprávy_č: č is C4 8D
      "\xD1\x8D\xD1\x8A",                   // э, ъ
      "\xC5\x8D \xC5\x8A",                  // ō Ŋ
      "\xE4\xB8\x8A\xE7\x8D\x8D",         // two CJK letters with 8A, 8D
      "\xF0\x9F\x8E\x8D",                   // a four-byte letter
      "\xC4\x8D\r\n\xC4\x8D",             // line breaks between letters
  };
  for (const char* c : cases) {
    LoadText("Other=1\n");
    char value[kConfigTextSize];
    std::snprintf(value, sizeof value, "%s", c);
    ASSERT_EQ(0, ConfigSet("Airtally/Logsdir", value, CFG_STRING)) << c;
    char back[kConfigTextSize] = "";
    ASSERT_EQ(0, ConfigGet("Airtally/Logsdir", back, CFG_STRING)) << c;
#if defined(_WIN32)
    EXPECT_STREQ(back, value) << c;  // both with the escapes cleared
#else
    EXPECT_STREQ(c, value) << "the caller's text was changed";
    EXPECT_STREQ(c, back) << c;
#endif
    ConfigRelease();
  }
  // Bytes that only look like the start of a letter are escapes again.
  const struct {
    const char* stored;
    const char* read;
  } odd[] = {
      {"\x8A\x8D", "\n\r"},           // no lead byte
      {"\xC0\x8A", "\xC0\n"},         // overlong lead
      {"\xE4\x8A", "\xE4\n"},         // a three-byte letter cut short
      {"\xED\xA0\x8D", "\xED\xA0\r"},  // a surrogate
  };
  for (const auto& c : odd) {
    LoadText(std::string("K=") + c.stored + "\n");
    char back[kConfigTextSize] = "";
    ASSERT_EQ(0, ConfigGet("K", back, CFG_STRING));
    EXPECT_STREQ(c.read, back) << c.stored;
    ConfigRelease();
  }
}

TEST(ConfigStore, OddTextStaysInsideItsLength) {
  std::string text("A=1\n\0junk\nB=2\n", 14);
  text += std::string(300, 'v');  // a value longer than any buffer, no newline
  text.insert(0, "L=" + std::string(1000, 'w') + "\n");
  LoadText(text);
  int32_t b = 0;
  ASSERT_EQ(0, ConfigGet("B", &b, CFG_INT));
  EXPECT_EQ(2, b);
  char value[kConfigTextSize];
  ASSERT_EQ(0, ConfigGet("L", value, CFG_STRING));
  EXPECT_EQ(kConfigTextSize - 1, std::strlen(value));

  std::string longKey(5000, 'k');
  std::string longValue(200000, 'v');
  ASSERT_EQ(0, ConfigSet(longKey.c_str(), longValue.data(), CFG_STRING));
  ASSERT_EQ(0, ConfigGet(longKey.c_str(), value, CFG_STRING));
  EXPECT_EQ(kConfigTextSize - 1, std::strlen(value));
  EXPECT_EQ(text.size() + 1 + longKey.size() + 1 + longValue.size() + 1, Text().size());
  ConfigRelease();
}

TEST(ConfigStore, LoadFindsFilesByName) {
  std::string dir = FreshFolder("config_names");
  SetHomeFolder(dir.c_str());
  WriteFile(dir + "/Orvo.cnf", "Top=1\r\nX=a\rb\r\n");
  WriteFile(dir + "/Layerforge.cnf", "Top=2\r\n");
  std::string other = FreshFolder("config_other") + "/Other.cnf";
  WriteFile(other, "Top=3\n");
  struct Case {
    const char* name;
    int top;
  } cases[] = {{nullptr, 1}, {"Layerforge.cnf", 2}, {other.c_str(), 3}};
  for (const Case& c : cases) {
    ASSERT_EQ(0, ConfigLoad(c.name)) << (c.name ? c.name : "(none)");
    int32_t top = 0;
    EXPECT_EQ(0, ConfigGet("Top", &top, CFG_INT));
    EXPECT_EQ(c.top, top) << (c.name ? c.name : "(none)");
    ConfigRelease();
  }
  ASSERT_EQ(0, ConfigLoad());
  EXPECT_EQ("Top=1\nX=a\rb\n", Text());  // CR LF read as one newline
  ConfigRelease();
  SetHomeFolder(nullptr);
}

TEST(ConfigStore, BackupAndMissingFiles) {
  std::string dir = FreshFolder("config_backup");
  std::string path = dir + "/Orvo.cnf";
  WriteFile(path + ".bak", "Top=4\n");
  ASSERT_EQ(0, ConfigLoad(path.c_str()));
  int32_t top = 0;
  EXPECT_EQ(0, ConfigGet("Top", &top, CFG_INT));
  EXPECT_EQ(4, top);
  ConfigRelease();

  std::string missing = dir + "/Missing.cnf";
  EXPECT_EQ(-1, ConfigLoad(missing.c_str()));
  EXPECT_EQ(-1, ConfigGet("Top", &top, CFG_INT));
  top = 5;
  ConfigSet("Top", &top, CFG_INT);
  EXPECT_EQ(0, ConfigSave());
  ConfigRelease();
  EXPECT_EQ("Top=5" + kEol, ReadFile(missing));
}

TEST(ConfigStore, SaveKeepsPreviousFileAsBackup) {
  std::string dir = FreshFolder("config_save");
  std::string path = dir + "/Orvo.cnf";
  WriteFile(path, "Top=1\r\nOther=x\r\n");
  WriteFile(path + ".bak", "very old\n");
  ASSERT_EQ(0, ConfigLoad(path.c_str()));
  int32_t top = 2;
  ConfigSet("Top", &top, CFG_INT);
  ASSERT_EQ(0, ConfigSave());
  ConfigRelease();
  EXPECT_EQ("Top=2" + kEol + "Other=x" + kEol, ReadFile(path));
  EXPECT_EQ("Top=1\r\nOther=x\r\n", ReadFile(path + ".bak"));
  // Nothing of the save is left behind.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(2, files);
}

// A save keeps the file under its name at every step: the backup is a second
// copy, not the file moved away. Opens of a file being replaced retry.
TEST(ConfigStore, SaveNeverRemovesTheFile) {
  std::string dir = FreshFolder("config_keep");
  std::string path = dir + "/Orvo.cnf";
  WriteFile(path, "Top=1\n");
  for (int round = 2; round < 5; ++round) {
    ASSERT_EQ(0, ConfigLoad(path.c_str()));
    int32_t top = round;
    ConfigSet("Top", &top, CFG_INT);
    ASSERT_EQ(0, ConfigSave());
    ConfigRelease();
    EXPECT_EQ("Top=" + std::to_string(round) + kEol, ReadFile(path));
    std::string previous = round == 2 ? "Top=1\n" : "Top=" + std::to_string(round - 1) + kEol;
    EXPECT_EQ(previous, ReadFile(path + ".bak"));
  }
}

// The temporary names the next saves of this process will try for path:
// TemporaryPathFor numbers them one after another.
std::vector<std::string> NextTemporaryPaths(const std::string& path, int count) {
  std::string name = TemporaryPathFor(path.c_str());
  size_t dash = name.rfind('-');
  size_t dot = name.rfind('.');
  unsigned long serial = std::stoul(name.substr(dash + 1, dot - dash - 1));
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) {
    names.push_back(name.substr(0, dash + 1) + std::to_string(serial + i) + name.substr(dot));
  }
  return names;
}

// A save that cannot make its temporary file (each of its five tries finds
// the name taken by a folder) returns -1 and leaves the current file and its
// backup as they were.
TEST(ConfigStore, FailedSaveLeavesPreviousSettings) {
  std::string dir = FreshFolder("config_fail");
  std::string path = dir + "/Orvo.cnf";
  WriteFile(path, "Top=1\n");
  WriteFile(path + ".bak", "Top=0\n");
  ASSERT_EQ(0, ConfigLoad(path.c_str()));
  for (const std::string& t : NextTemporaryPaths(path, 5)) std::filesystem::create_directory(t);
  int32_t top = 2;
  ConfigSet("Top", &top, CFG_INT);
  EXPECT_EQ(-1, ConfigSave());
  ConfigRelease();
  EXPECT_EQ("Top=1\n", ReadFile(path));
  EXPECT_EQ("Top=0\n", ReadFile(path + ".bak"));
}

// A save whose rename fails (the name taken by a folder since the load)
// returns -1, keeps the backup and leaves no temporary file behind.
TEST(ConfigStore, FailedRenameLeavesNoTemporaryFile) {
  std::string dir = FreshFolder("config_rename");
  std::string path = dir + "/Orvo.cnf";
  WriteFile(path, "Top=1\n");
  WriteFile(path + ".bak", "Top=0\n");
  ASSERT_EQ(0, ConfigLoad(path.c_str()));
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  WriteFile(path + "/inside", "x");
  int32_t top = 2;
  ConfigSet("Top", &top, CFG_INT);
  EXPECT_EQ(-1, ConfigSave());
  ConfigRelease();
  EXPECT_EQ("Top=0\n", ReadFile(path + ".bak"));
  // The folder and the backup, nothing else.
  EXPECT_EQ(2, std::distance(std::filesystem::directory_iterator(dir),
                             std::filesystem::directory_iterator()));
}

// A settings file that is there but cannot be read (held by a program that
// shares it with nobody; no read permission) is not replaced by a save of
// the few keys a dialog sets: the save is refused and the file stays whole.
TEST(ConfigStore, AFileThatCannotBeReadIsNotSavedOver) {
  std::string dir = FreshFolder("config_unreadable");
  std::string path = dir + "/Orvo.cnf";
  const std::string settings = "Top=1\nSongs=x\n";
  WriteFile(path, settings);
#if defined(_WIN32)
  File holder;
  ASSERT_EQ(0, holder.Open(path.c_str(), FileMode::kAppend, false, FileShare::kNone));
#else
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  std::filesystem::permissions(path, std::filesystem::perms::none);
#endif
  EXPECT_EQ(-1, ConfigLoad(path.c_str()));
  int32_t top = 2;
  ConfigSet("Top", &top, CFG_INT);
  EXPECT_EQ(-1, ConfigSave());
  ConfigRelease();
#if defined(_WIN32)
  holder.Close();
#else
  std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write);
#endif
  EXPECT_EQ(settings, ReadFile(path));
  // A later load that reads it saves again.
  ASSERT_EQ(0, ConfigLoad(path.c_str()));
  ConfigSet("Top", &top, CFG_INT);
  EXPECT_EQ(0, ConfigSave());
  ConfigRelease();
}

// Between the renames of a save the file is briefly missing; a load then
// finds the previous settings in the backup.
TEST(ConfigStore, InterruptedSaveStillLoadsPreviousSettings) {
  std::string dir = FreshFolder("config_interrupted");
  std::string path = dir + "/Orvo.cnf";
  WriteFile(path + ".bak", "Top=1\n");
  WriteFile(TemporaryPathFor(path.c_str()), "Top=2\n");  // a save killed before its rename
  ASSERT_EQ(0, ConfigLoad(path.c_str()));
  int32_t top = 0;
  ConfigGet("Top", &top, CFG_INT);
  EXPECT_EQ(1, top);
  ConfigRelease();
}

TEST(ConfigStore, TablesGetAndSetEveryRow) {
  LoadText("Name=abc\nCount=3\n");
  char name[kConfigTextSize] = "";
  int32_t count = 0;
  double gain = 1.5;
  ConfigEntry table[] = {
      {CFG_STRING, name, "Name", 0, 0, nullptr, 0},
      {CFG_INT | 0x100, &count, "Count", 0, 0, nullptr, 0},
      {CFG_DOUBLE, &gain, "Gain", 0, 0, nullptr, 0},
      {0, nullptr, nullptr, 0, 0, nullptr, 0},
  };
  EXPECT_EQ(0, ConfigGetAll(table));
  EXPECT_STREQ("abc", name);
  EXPECT_EQ(3, count);
  EXPECT_EQ(1.5, gain);
  count = 4;
  EXPECT_EQ(0, ConfigSetAll(table));
  EXPECT_EQ("Name=abc\nCount=4\nGain=1.5\n", Text());
  ConfigRelease();
}

}  // namespace
