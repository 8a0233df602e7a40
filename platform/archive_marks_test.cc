/*
 * Tests MarkStore over an in-memory fake file system, and tests the state text functions directly.
 * The fake keeps file identities in a map and the state file as a string. The state file's stamp
 * is a version counter, raised on each successful write, together with the text's length, so one
 * store sees another store's write through StateStamp. The cases cover identity changes, missing
 * files, surviving a restart, dropping gone files, two stores sharing one state, failed writes,
 * and parsing of escaped, malformed and truncated text.
 */
#include "platform/archive_marks.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// A file system in memory: files are path -> identity, the state file a string.
class FakeMarkFileSystem : public MarkFileSystem {
 public:
  std::map<std::string, FileStamp> files;
  std::string state;
  bool haveState = false;
  // Reported as the state stamp's modified time; its fileId stays 0.
  long long stateVersion = 0;
  bool failWrite = false;
  // Tests compare locks with unlocks to check that every lock is released.
  int locks = 0;
  int unlocks = 0;

  bool Stamp(const char* path, FileStamp* out) override {
    auto it = files.find(path);
    if (it == files.end()) return false;
    *out = it->second;
    return true;
  }
  bool StateStamp(FileStamp* out) override {
    if (!haveState) return false;
    out->modified = stateVersion;
    out->size = static_cast<long long>(state.size());
    return true;
  }
  // Copies the string even when there is no state, but then returns false.
  bool ReadState(std::string* text) override {
    *text = state;
    return haveState;
  }
  int WriteState(const std::string& text) override {
    // A failing write leaves both the text and the version unchanged, like the old state file left
    // whole.
    if (failWrite) return -1;
    state = text;
    haveState = true;
    ++stateVersion;
    return 0;
  }
  // Locking always succeeds here.
  int LockState() override {
    ++locks;
    return 0;
  }
  void UnlockState() override { ++unlocks; }
};

FileStamp Stamp(uint64_t id, long long size, long long modified) {
  FileStamp s;
  s.fileId = id;
  s.size = size;
  s.modified = modified;
  return s;
}

TEST(MarkStore, AnyChangeOfIdentityMakesTheFileNewAgain) {
  struct Case {
    const char* name;
    FileStamp after;
    bool isNew;
  } cases[] = {
      {"untouched", Stamp(7, 100, 5000), false},
      {"written, same size", Stamp(7, 100, 6000), true},
      {"appended", Stamp(7, 120, 5000), true},
      {"replaced by another file", Stamp(8, 100, 5000), true},
  };
  // Each case starts with a fresh file system and store. The file is new because there is no state
  // yet; after Clear, a change to any one of id, size or modification time makes it new again.
  for (const Case& c : cases) {
    FakeMarkFileSystem fs;
    fs.files["/in/a.wav"] = Stamp(7, 100, 5000);
    MarkStore store(&fs);
    EXPECT_TRUE(store.IsNew("/in/a.wav")) << c.name;
    ASSERT_EQ(0, store.Clear("/in/a.wav")) << c.name;
    fs.files["/in/a.wav"] = c.after;
    EXPECT_EQ(c.isNew, store.IsNew("/in/a.wav")) << c.name;
  }
}

TEST(MarkStore, MissingFileIsNotNewAndCannotBeCleared) {
  FakeMarkFileSystem fs;
  MarkStore store(&fs);
  EXPECT_FALSE(store.IsNew("/in/gone.wav"));
  // Clear still writes the state, but reports -1 for a file it cannot stamp.
  EXPECT_EQ(-1, store.Clear("/in/gone.wav"));
}

TEST(MarkStore, MarksSurviveARestartAndGoneFilesAreDropped) {
  FakeMarkFileSystem fs;
  fs.files["/in/a.wav"] = Stamp(1, 10, 10);
  fs.files["/in/b.wav"] = Stamp(2, 20, 20);
  {
    MarkStore store(&fs);
    ASSERT_EQ(0, store.Clear("/in/a.wav"));
    ASSERT_EQ(0, store.Clear("/in/b.wav"));
    EXPECT_EQ(fs.locks, fs.unlocks);
  }
  // The new store's first IsNew finds a state file where it had none, so Refresh reloads both
  // marks.
  MarkStore restarted(&fs);
  EXPECT_FALSE(restarted.IsNew("/in/a.wav"));
  EXPECT_FALSE(restarted.IsNew("/in/b.wav"));
  EXPECT_EQ(2u, restarted.Count());

  fs.files.erase("/in/a.wav");
  fs.files["/in/c.wav"] = Stamp(3, 30, 30);
  ASSERT_EQ(0, restarted.Clear("/in/c.wav"));
  // Clearing c.wav drops a.wav, whose file is gone, and keeps b.wav and c.wav.
  EXPECT_EQ(2u, restarted.Count());
  EXPECT_EQ(std::string::npos, fs.state.find("a.wav"));
}

TEST(MarkStore, AnotherProcessesChangeIsSeen) {
  FakeMarkFileSystem fs;
  fs.files["/in/a.wav"] = Stamp(1, 10, 10);
  MarkStore mine(&fs);
  MarkStore theirs(&fs);
  // With no state file yet, this call does no reload.
  EXPECT_TRUE(mine.IsNew("/in/a.wav"));
  ASSERT_EQ(0, theirs.Clear("/in/a.wav"));
  // theirs' write raised the version, so mine's Refresh sees a different stamp and rereads.
  EXPECT_FALSE(mine.IsNew("/in/a.wav"));
}

TEST(MarkStore, FailedWriteIsReportedAndKeepsTheOldState) {
  FakeMarkFileSystem fs;
  fs.files["/in/a.wav"] = Stamp(1, 10, 10);
  fs.files["/in/b.wav"] = Stamp(2, 10, 10);
  MarkStore store(&fs);
  ASSERT_EQ(0, store.Clear("/in/a.wav"));
  std::string before = fs.state;
  fs.failWrite = true;
  // The failed write is reported, the state text stays as it was, and the lock is still released.
  EXPECT_EQ(-1, store.Clear("/in/b.wav"));
  EXPECT_EQ(before, fs.state);
  EXPECT_EQ(fs.locks, fs.unlocks);
}

TEST(MarkText, RoundTripsAwkwardPathsAndSkipsBadLines) {
  MarkTable marks;
  marks["/in/plain.wav"] = Stamp(1, 2, 3);
  marks["/in/with space\\and\nnewline\r.wav"] = Stamp(18446744073709551615ull, 0, -5);
  std::string text = FormatMarks(marks);
  // The appended lines fail for different reasons: no leading digit, a non-number field, and no
  // space and path after the third number. The final line has no line feed and still parses,
  // giving three marks with the two formatted ones.
  text += "garbage line\n12 x 3 /in/bad.wav\n4 5 6\n7 8 9 /in/ok.wav";
  MarkTable back;
  ParseMarks(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &back);
  EXPECT_EQ(3u, back.size());
  EXPECT_EQ(marks["/in/plain.wav"], back["/in/plain.wav"]);
  EXPECT_EQ(marks["/in/with space\\and\nnewline\r.wav"],
            back["/in/with space\\and\nnewline\r.wav"]);
  EXPECT_EQ(Stamp(7, 8, 9), back["/in/ok.wav"]);
}

TEST(MarkText, EveryTruncationParsesSafely) {
  MarkTable marks;
  marks["/a\\b"] = Stamp(11, 22, 33);
  marks["/c\nd"] = Stamp(44, 55, 66);
  std::string text = FormatMarks(marks);
  // Every prefix from empty to the whole text is parsed; a cut inside a path can still yield a
  // shorter path, so only the count bound is checked.
  for (size_t n = 0; n <= text.size(); ++n) {
    std::string cut = text.substr(0, n);  // its own allocation, so ASan sees overruns
    MarkTable back;
    EXPECT_LE(ParseMarks(reinterpret_cast<const uint8_t*>(cut.data()), cut.size(), &back), 2u)
        << "length " << n;
  }
}

}  // namespace
