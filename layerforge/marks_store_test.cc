/*
 * Tests the mark store over a file system held in memory, and tests the state text's parser on its
 * own. FakeMarkFileSystem keeps input identities in a map and the state file in one string. It
 * counts locks, appends and rewrites, and it can be set to fail writes or reads. Several MarkStore
 * objects over one fake stand for several processes sharing the state file. The store tests run
 * sequences of Set, Forget and IsNew, then often build a fresh MarkStore to check that the state
 * text alone gives the same answers.
 */
#include "layerforge/marks_store.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// A file system in memory: files are path -> identity, the state file a string.
class FakeMarkFileSystem : public MarkFileSystem {
 public:
  std::map<std::string, FileIdentity> files;
  std::string state;
  bool haveState = false;
  // Stands for the state file's file id. WriteState bumps it, so a compaction looks like a new
  // file to every store and forces a full reread.
  uint64_t stateInode = 1;
  bool failWrite = false;  // a full disk: appends and rewrites fail
  bool failRead = false;
  int locks = 0;
  int unlocks = 0;
  int appends = 0;
  int rewrites = 0;

  bool Identify(const char* path, FileIdentity* out) override {
    auto it = files.find(path);
    if (it == files.end()) return false;
    *out = it->second;
    return true;
  }
  bool StateIdentity(FileIdentity* out) override {
    if (!haveState) return false;
    out->fileId = stateInode;
    out->size = static_cast<long long>(state.size());
    // The state's modified time is its number of writes, so every append or rewrite changes the
    // identity that Refresh compares.
    out->modified = static_cast<long long>(appends + rewrites);
    return true;
  }
  // With failRead set the read fails even when the state exists. A missing state yields an empty
  // text and false.
  bool ReadState(std::string* text) override {
    if (failRead) return false;
    *text = state;
    return haveState;
  }
  int AppendState(const std::string& text) override {
    if (failWrite) return -1;
    state += text;
    haveState = true;
    ++appends;
    return 0;
  }
  int WriteState(const std::string& text) override {
    if (failWrite) return -1;
    state = text;
    haveState = true;
    ++stateInode;  // a new file renamed over the old one
    ++rewrites;
    return 0;
  }
  int SyncState() override { return 0; }
  int LockState() override {
    ++locks;
    return 0;
  }
  void UnlockState() override { ++unlocks; }
};

// The device defaults to 9, the same device as the raw line written by the cut-line test.
FileIdentity Id(uint64_t inode, long long size, long long modified, uint64_t device = 9) {
  FileIdentity id;
  id.device = device;
  id.fileId = inode;
  id.size = size;
  id.modified = modified;
  return id;
}

// Each case marks the file as Id(7, 100, 5000), then swaps its identity. Only the untouched case
// still matches the mark's key, size and time.
TEST(MarkStore, AnyChangeOfIdentitySizeOrTimeMakesTheFileNewAgain) {
  struct Case {
    const char* name;
    FileIdentity after;
    bool isNew;
  } cases[] = {
      {"untouched", Id(7, 100, 5000), false},
      {"written, same size", Id(7, 100, 6000), true},
      {"appended", Id(7, 120, 5000), true},
      {"replaced by another file", Id(8, 100, 5000), true},
      {"same inode on another device", Id(7, 100, 5000, 10), true},
  };
  for (const Case& c : cases) {
    FakeMarkFileSystem fs;
    fs.files["/in/a.wav"] = Id(7, 100, 5000);
    MarkStore store(&fs);
    EXPECT_TRUE(store.IsNew("/in/a.wav")) << c.name;
    ASSERT_EQ(0, store.Set("/in/a.wav", Id(7, 100, 5000))) << c.name;
    fs.files["/in/a.wav"] = c.after;
    EXPECT_EQ(c.isNew, store.IsNew("/in/a.wav")) << c.name;
  }
}

TEST(MarkStore, TheMarkIsTheFileAsTakenSoAWriteDuringTheConversionLeavesItNew) {
  FakeMarkFileSystem fs;
  fs.files["/in/a.wav"] = Id(1, 10, 10);
  MarkStore store(&fs);
  // taken is copied before the rewrite, so the mark records size 10 and time 10 while the file now
  // has 30 and 11.
  FileIdentity taken = fs.files["/in/a.wav"];
  fs.files["/in/a.wav"] = Id(1, 30, 11);  // rewritten while it converts
  ASSERT_EQ(0, store.Set("/in/a.wav", taken));
  EXPECT_TRUE(store.IsNew("/in/a.wav"));
  // Given back: new again.
  fs.files["/in/a.wav"] = taken;
  EXPECT_FALSE(store.IsNew("/in/a.wav"));
  ASSERT_EQ(0, store.Forget("/in/a.wav", taken));
  EXPECT_TRUE(store.IsNew("/in/a.wav"));
  // A fresh store rereads the state, and the forget line (size -1) erases the earlier mark.
  EXPECT_TRUE(MarkStore(&fs).IsNew("/in/a.wav")) << "the forget line is in the state";
}

TEST(MarkStore, MarksBelongToTheFileNotToTheSpellingOfItsPath) {
  FakeMarkFileSystem fs;
  fs.files["/in/a.wav"] = Id(1, 10, 10);
  fs.files["/in//a.wav"] = Id(1, 10, 10);
  MarkStore store(&fs);
  ASSERT_EQ(0, store.Set("/in/a.wav", Id(1, 10, 10)));
  // Both spellings map to identity (9, 1) in the fake, so one mark answers for both. A path the
  // fake cannot identify is never new.
  EXPECT_FALSE(store.IsNew("/in//a.wav"));
  EXPECT_FALSE(store.IsNew("/missing.wav"));
}

TEST(MarkStore, SettingAMarkAppendsOneLineAndManyLinesAreCompactedWithoutGoneFiles) {
  FakeMarkFileSystem fs;
  MarkStore store(&fs);
  for (uint64_t i = 0; i < 2000; ++i) {
    std::string path = "/in/f" + std::to_string(i);
    fs.files[path] = Id(100 + i, 1, 1);
    ASSERT_EQ(0, store.Set(path.c_str(), fs.files[path]));
  }
  // 2000 sets give 2001 lines with the header. That is under 2 * 2000 + 512 = 4512, so no
  // compaction happens.
  EXPECT_EQ(2000, fs.appends);
  EXPECT_EQ(0, fs.rewrites) << "no rewrite while every line is a live mark";
  EXPECT_EQ(fs.locks, fs.unlocks);
  // Files go and come back rewritten: old lines pile up until one compaction.
  for (uint64_t i = 0; i < 1000; ++i) fs.files.erase("/in/f" + std::to_string(i));
  // The rounds keep 2000 marks in memory, the gone ones included. The 2512th set brings the file
  // to 4513 lines and compacts it, which drops the 1000 gone files.
  for (int round = 0; round < 3; ++round) {
    for (uint64_t i = 1000; i < 2000; ++i) {
      std::string path = "/in/f" + std::to_string(i);
      fs.files[path].modified += 1;
      ASSERT_EQ(0, store.Set(path.c_str(), fs.files[path]));
    }
  }
  EXPECT_GE(fs.rewrites, 1);
  MarkStore restarted(&fs);
  EXPECT_FALSE(restarted.IsNew("/in/f1500"));
  // "/in/f5" was erased before the rounds, so its line must be absent after compaction.
  EXPECT_EQ(std::string::npos, fs.state.find("/in/f5\n")) << "gone files dropped";
}

TEST(MarkStore, AnotherProcessesMarksAreSeenAndACutLineIsNeitherReadNorJoined) {
  FakeMarkFileSystem fs;
  fs.files["/in/a.wav"] = Id(1, 10, 10);
  fs.files["/in/b.wav"] = Id(2, 10, 10);
  MarkStore mine(&fs);
  MarkStore theirs(&fs);
  EXPECT_TRUE(mine.IsNew("/in/a.wav"));
  // theirs appends a line. mine then sees the state's size change and reads only the new tail.
  ASSERT_EQ(0, theirs.Set("/in/a.wav", Id(1, 10, 10)));
  EXPECT_FALSE(mine.IsNew("/in/a.wav"));
  // The fragment has no line feed, so mine applies nothing from it.
  fs.state += "9 2 10 10 /in/b.w";  // a crash in the middle of an append
  EXPECT_TRUE(mine.IsNew("/in/b.wav"));
  // The state now ends mid-line, so Set first writes a line feed. The fragment becomes a line of
  // its own, and b's full line follows it; being later, b's line wins for identity (9, 2).
  ASSERT_EQ(0, mine.Set("/in/b.wav", Id(2, 10, 10)));
  MarkStore restarted(&fs);
  EXPECT_FALSE(restarted.IsNew("/in/a.wav"));
  EXPECT_FALSE(restarted.IsNew("/in/b.wav"));
}

TEST(MarkStore, MarksThatCannotBeWrittenOrReadAreKeptInMemoryAndWrittenLater) {
  FakeMarkFileSystem fs;
  fs.files["/in/a.wav"] = Id(1, 10, 10);
  fs.files["/in/b.wav"] = Id(2, 10, 10);
  MarkStore store(&fs);
  ASSERT_EQ(0, store.Set("/in/a.wav", Id(1, 10, 10)));
  std::string before = fs.state;
  fs.failWrite = true;
  // The failed append leaves b's line in unsaved_, while its mark is already in the table.
  EXPECT_EQ(-1, store.Set("/in/b.wav", Id(2, 10, 10)));
  EXPECT_TRUE(store.WriteFailed());
  EXPECT_EQ(before, fs.state) << "the state file stays whole";
  EXPECT_FALSE(store.IsNew("/in/b.wav")) << "kept in memory";
  // Another process rewrites the state meanwhile and it cannot be read: nothing
  // known is dropped.
  fs.failWrite = false;
  fs.failRead = true;
  // A new state inode with failRead set: Refresh sees a changed identity but cannot read, so it
  // returns with the table as it was.
  ++fs.stateInode;
  EXPECT_FALSE(store.IsNew("/in/a.wav"));
  EXPECT_FALSE(store.IsNew("/in/b.wav"));
  fs.failRead = false;
  // This time the full reread clears the table, applies the state, then applies unsaved_, which
  // holds b.
  EXPECT_FALSE(store.IsNew("/in/b.wav")) << "a reread keeps the unsaved mark";
  // The next write that works carries the unsaved mark too.
  fs.files["/in/c.wav"] = Id(3, 10, 10);
  // This append writes unsaved_ (b) ahead of c's line, so a fresh store finds b in the file.
  ASSERT_EQ(0, store.Set("/in/c.wav", Id(3, 10, 10)));
  EXPECT_FALSE(store.WriteFailed());
  EXPECT_FALSE(MarkStore(&fs).IsNew("/in/b.wav"));
  EXPECT_EQ(fs.locks, fs.unlocks);
}

TEST(MarkText, RoundTripsAwkwardPathsAndSkipsBadLines) {
  MarkTable marks;
  marks[{1, 2}] = Mark{3, 4, "/in/plain.wav"};
  marks[{18446744073709551615ull, 5}] = Mark{0, -5, "/in/with space\\and\nnewline\r.wav"};
  std::string text = FormatMarks(marks);
  // Of these lines only "7 8 9 10 /in/ok.wav" parses. The others lack a first number, have a size
  // that is not a number, stop after four numbers, or hold the unknown escape \q.
  text += "garbage line\n1 12 x 3 /in/bad.wav\n4 5 6 7\n1 2 3 4 /in/bad\\q\n7 8 9 10 /in/ok.wav\n";
  text += "7 8 9 11 /in/cut.wav";  // no line end: not a line yet
  MarkTable back;
  // Three lines parse: the two formatted marks and the ok line. The header and the bad lines are
  // skipped, and the text without a line feed is not read.
  EXPECT_EQ(3u, ParseMarks(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &back));
  ASSERT_EQ(3u, back.size());
  EXPECT_EQ("/in/plain.wav", (back[{1, 2}].path));
  EXPECT_EQ(4, (back[{1, 2}].modified));
  EXPECT_EQ("/in/with space\\and\nnewline\r.wav", (back[{18446744073709551615ull, 5}].path));
  EXPECT_EQ(-5, (back[{18446744073709551615ull, 5}].modified));
  EXPECT_EQ(10, (back[{7, 8}].modified));
}

TEST(MarkText, EveryTruncationParsesSafely) {
  MarkTable marks;
  marks[{11, 22}] = Mark{33, 44, "/a\\b"};
  marks[{55, 66}] = Mark{77, 88, "/c\nd"};
  std::string text = FormatMarks(marks);
  // Each prefix of the text is parsed. The escaped "\n" in a path keeps any cut from yielding more
  // than the two real lines.
  for (size_t n = 0; n <= text.size(); ++n) {
    std::string cut = text.substr(0, n);  // its own allocation, so ASan sees overruns
    MarkTable back;
    EXPECT_LE(ParseMarks(reinterpret_cast<const uint8_t*>(cut.data()), cut.size(), &back), 2u)
        << "length " << n;
  }
}

}  // namespace
