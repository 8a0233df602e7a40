// Crash safety of the two save paths: a child process saves the same file
// over and over, alternating two contents, and is killed (SIGKILL) at a
// random moment; the parent then reads what is on disk. Every time there must
// be a complete old or new file to load, under its own name or as its ".bak"
// companion: never nothing, never a half-written file taken as the content.
//
// The delay before each kill is drawn from a window a few save cycles wide,
// measured in this process first, so the kills land in every step of a save
// (writing the temporary file, flushing it, the two renames) whatever the
// speed of the disk or of a sanitizer build.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "common/config_store.h"
#include "platform/pending_file.h"
#include "platform/ui_hooks.h"
#include "recdb/songs_database.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kKills = 200;
// Bounds the whole loop on a very slow machine; the test then checks fewer kills.
constexpr auto kTimeBox = std::chrono::seconds(60);
constexpr int kChildSaveFailed = 3;

std::string Scratch(const char* name) {
  fs::path folder = fs::path(testing::TempDir()) / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder.string();
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What one series of kills saw on disk right after the kills.
struct KillCounts {
  int kills = 0;
  int temporaryPartial = 0;  // killed while the temporary file was being written
  int onlyBackup = 0;     // killed between the two renames
};

// Starts a child that runs saveForever (which never returns unless a save
// fails), waits until it has begun, kills it after delay and reaps it.
// Returns an empty text, or what went wrong.
std::string KillOneChild(const std::function<void()>& saveForever,
                         std::chrono::microseconds delay) {
  int ready[2];
  if (pipe(ready) != 0) return "pipe failed";
  pid_t child = fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    close(ready[0]);
    char go = 1;
    if (write(ready[1], &go, 1) != 1) _exit(2);
    saveForever();
    _exit(kChildSaveFailed);
  }
  close(ready[1]);
  char go = 0;
  ssize_t got = read(ready[0], &go, 1);
  close(ready[0]);
  if (got == 1 && delay.count() > 0) usleep(static_cast<useconds_t>(delay.count()));
  kill(child, SIGKILL);
  int status = 0;
  if (waitpid(child, &status, 0) != child) return "waitpid failed";
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return "";
  if (WIFEXITED(status) && WEXITSTATUS(status) == kChildSaveFailed) return "a save failed in the child";
  return "the child ended by itself, status " + std::to_string(status);
}

// Kills children running saveForever until kKills kills or the time box;
// check() inspects the disk after each kill (and may ADD_FAILURE) and counts
// the partial temporary files it clears away.
KillCounts KillRepeatedly(const std::function<void()>& saveForever,
                          std::chrono::microseconds cycle, const std::function<bool()>& check,
                          const std::string& target) {
  KillCounts counts;
  std::mt19937 random(20240611u);
  // Up to three save cycles after the child started: most kills land inside
  // a save of the first, second or third content written.
  std::uniform_int_distribution<long> delay(0, 3 * cycle.count());
  Clock::time_point start = Clock::now();
  while (counts.kills < kKills && Clock::now() - start < kTimeBox) {
    std::string failure = KillOneChild(saveForever, std::chrono::microseconds(delay(random)));
    if (!failure.empty()) {
      ADD_FAILURE() << "kill " << counts.kills << ": " << failure;
      break;
    }
    ++counts.kills;
    if (!fs::exists(target)) ++counts.onlyBackup;
    if (!check()) {
      ADD_FAILURE() << "after kill " << counts.kills;
      break;
    }
  }
  return counts;
}

void Report(const char* what, const KillCounts& counts, std::chrono::microseconds cycle) {
  std::printf("%s: %d kills, save cycle %lld us; %d left a partial temporary file, %d only the backup\n",
              what, counts.kills, static_cast<long long>(cycle.count()), counts.temporaryPartial,
              counts.onlyBackup);
}

// A settings text of lines lines, every value marked with tag.
std::string SettingsText(int lines, const std::string& tag) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    text += "Airtally/Key" + std::to_string(i) + "=" + tag + std::string(20 + i % 40, 'x') + "\n";
  }
  return text;
}

// The text the store holds after loading text from memory (what a save writes).
std::string StoredText(const std::string& text) {
  ConfigLoadFromMemory(reinterpret_cast<const uint8_t*>(text.data()), text.size(), "unused.cnf");
  size_t length = 0;
  const char* stored = ConfigText(&length);
  std::string copy(stored, length);
  ConfigRelease();
  return copy;
}

int SaveSettings(const std::string& path, const std::string& text) {
  ConfigLoadFromMemory(reinterpret_cast<const uint8_t*>(text.data()), text.size(), path.c_str());
  int result = ConfigSave();
  ConfigRelease();
  return result;
}

// The temporary files that killed settings saves left behind (each save has
// its own, ".Orvo.cnf.<process id>-<n>.tmp"): counts those cut short, removes
// all. Nothing else may be there besides the file and its backup.
int SweepSettingsTemporaries(const std::string& folder, const std::vector<uintmax_t>& wholeSizes) {
  int partial = 0;
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (name == "Orvo.cnf" || name == "Orvo.cnf.bak") continue;
    if (!IsPendingFileName(name.c_str()) || name.rfind(".Orvo.cnf.", 0) != 0) {
      ADD_FAILURE() << "unexpected file " << name;
    }
    found.push_back(entry.path());
  }
  for (const fs::path& f : found) {
    std::error_code error;
    uintmax_t size = fs::file_size(f, error);
    if (!error && std::find(wholeSizes.begin(), wholeSizes.end(), size) == wholeSizes.end()) {
      ++partial;
    }
    fs::remove(f, error);
  }
  return partial;
}

TEST(CrashSaveTest, SettingsSurviveAKillAtAnyMoment) {
  std::string folder = Scratch("settings");
  std::string path = folder + "/Orvo.cnf";
  const std::string textA = SettingsText(300, "old");
  const std::string textB = SettingsText(170, "new");
  const std::string storedA = StoredText(textA);
  const std::string storedB = StoredText(textB);
  ASSERT_NE(storedA, storedB);

  // The file exists before the first kill, as it does once the program ran.
  Clock::time_point start = Clock::now();
  constexpr int kTimingSaves = 10;
  for (int i = 0; i < kTimingSaves; ++i) ASSERT_EQ(SaveSettings(path, i % 2 ? textB : textA), 0);
  auto cycle = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start) /
               kTimingSaves;

  auto saveForever = [&] {
    for (int i = 0;; ++i) {
      if (SaveSettings(path, i % 2 ? textB : textA) != 0) return;
    }
  };
  int partialTemporaries = 0;
  auto check = [&] {
    partialTemporaries += SweepSettingsTemporaries(folder, {storedA.size(), storedB.size()});
    // The file is never taken away: it and its backup are whole at every step.
    for (const std::string& name : {path, path + ".bak"}) {
      std::string bytes = ReadAll(name);
      if (bytes != storedA && bytes != storedB) {
        ADD_FAILURE() << name << " is not a whole settings file (" << bytes.size() << " bytes)";
        return false;
      }
    }
    if (ConfigLoad(path.c_str()) != 0) {
      ConfigRelease();
      ADD_FAILURE() << "neither Orvo.cnf nor Orvo.cnf.bak could be read";
      return false;
    }
    size_t length = 0;
    const char* text = ConfigText(&length);
    std::string loaded(text, length);
    ConfigRelease();
    if (loaded != storedA && loaded != storedB) {
      ADD_FAILURE() << "the settings read back are neither the old nor the new text ("
                    << loaded.size() << " bytes)";
      return false;
    }
    return true;
  };
  KillCounts counts = KillRepeatedly(saveForever, cycle, check, path);
  counts.temporaryPartial = partialTemporaries;
  Report("Orvo.cnf", counts, cycle);
  EXPECT_GT(counts.kills, 0);
  EXPECT_EQ(counts.onlyBackup, 0);
}

// Twenty programs saving the settings at once (as Airtally and a scheduled
// airtally-cli --save may), some of them killed: every round leaves an
// Orvo.cnf, and its backup, that are each one whole save.
TEST(CrashSaveTest, OverlappingSettingsSavesLeaveOneWholeFile) {
  std::string folder = Scratch("settings-overlap");
  std::string path = folder + "/Orvo.cnf";
  constexpr int kRounds = 10;
  constexpr int kSavers = 20;
  constexpr int kKeys = 200;
  std::mt19937 random(20261216u);
  for (int i = 0; i < 2; ++i) ASSERT_EQ(SaveSettings(path, "Other=kept\n"), 0);  // and its .bak
  for (int round = 0; round < kRounds; ++round) {
    std::vector<pid_t> children;
    for (int saver = 0; saver < kSavers; ++saver) {
      pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        // What a --save run does: read the file, set its keys, save.
        if (ConfigLoad(path.c_str()) != 0) _exit(kChildSaveFailed);  // the file is always there
        std::string tag = "r" + std::to_string(round) + "s" + std::to_string(saver);
        for (int k = 0; k < kKeys; ++k) {
          char value[kConfigTextSize];
          std::snprintf(value, sizeof value, "%s-%040d", tag.c_str(), k);
          ConfigSet(("Airtally/Key" + std::to_string(k)).c_str(), value, CFG_STRING);
        }
        int result = ConfigSave();
        ConfigRelease();
        _exit(result == 0 ? 0 : kChildSaveFailed);
      }
      children.push_back(child);
    }
    std::uniform_int_distribution<int> delay(0, 20000);
    for (size_t i = 0; i < children.size(); i += 3) {
      usleep(static_cast<useconds_t>(delay(random)));
      kill(children[i], SIGKILL);
    }
    for (pid_t child : children) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "a save failed";
    }
    for (const std::string& name : {path, path + ".bak"}) {
      std::string text = ReadAll(name);
      ASSERT_EQ(text.rfind("Other=kept\n", 0), 0u) << name << " in round " << round;
      // One tag throughout: the lines of one save, all of them.
      size_t first = text.find("Airtally/Key0=");
      if (first == std::string::npos) continue;  // the backup of the first save
      std::string tag = text.substr(first + 14, text.find('-', first) - first - 14);
      int lines = 0;
      for (size_t at = text.find("=" + tag + "-"); at != std::string::npos;
           at = text.find("=" + tag + "-", at + 1)) {
        ++lines;
      }
      EXPECT_EQ(lines, kKeys) << name << " mixes saves in round " << round;
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kKeys + 1) << name;
    }
    SweepSettingsTemporaries(folder, {});
  }
}

int Silent(const char*, const char*, unsigned) { return 1; }

// A catalogue of songs songs whose texts carry tag.
void FillCatalogue(SongsDatabase* db, int songs, const std::string& tag) {
  for (int i = 0; i < songs; ++i) {
    ASSERT_EQ(db->AddRecord(), 0);
    std::string n = std::to_string(i);
    ASSERT_EQ(db->SetFieldText(0, i, kSongArtist, (tag + " artist " + n).c_str()), 0);
    ASSERT_EQ(db->SetFieldText(0, i, kSongTitle, (tag + " title of song " + n).c_str()), 0);
    ASSERT_EQ(db->SetFieldText(0, i, kSongFile, (tag + n + ".mp2").c_str()), 0);
  }
}

TEST(CrashSaveTest, CatalogueSurvivesAKillAtAnyMoment) {
  SetMessageBoxHook(Silent);
  std::string reference = Scratch("catalogue-reference");
  std::string folder = Scratch("catalogue");
  std::string path = folder + "/Songs.db";
  std::string backup = folder + "/Songs.bak";

  SongsDatabase a(nullptr);
  SongsDatabase b(nullptr);
  FillCatalogue(&a, 1000, "old");
  FillCatalogue(&b, 600, "new");
  ASSERT_EQ(a.Save((reference + "/A.db").c_str(), 0), 0);
  ASSERT_EQ(b.Save((reference + "/B.db").c_str(), 0), 0);
  const std::string bytesA = ReadAll(reference + "/A.db");
  const std::string bytesB = ReadAll(reference + "/B.db");
  ASSERT_NE(bytesA, bytesB);

  Clock::time_point start = Clock::now();
  constexpr int kTimingSaves = 10;
  for (int i = 0; i < kTimingSaves; ++i) ASSERT_EQ((i % 2 ? b : a).Save(path.c_str(), 0), 0);
  auto cycle = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start) /
               kTimingSaves;

  auto saveForever = [&] {
    for (int i = 0;; ++i) {
      if ((i % 2 ? b : a).Save(path.c_str(), 0) != 0) return;
    }
  };
  // What a kill left: Songs.db itself must always be whole and load; the
  // temporary files of killed saves (each save has its own) are counted and
  // cleared away, as a later run of the program would leave them.
  int partialTemporaries = 0;
  auto check = [&] {
    for (const auto& entry : fs::directory_iterator(folder)) {
      std::string name = entry.path().filename().string();
      if (name == "Songs.db" || name == "Songs.bak") continue;
      // The new catalogue (".Songs.db.<process id>-<n>.tmp") or the backup's
      // second name (".Songs.bak.<process id>-<n>.tmp") of a killed save.
      if (!IsPendingFileName(name.c_str()) ||
          (name.rfind(".Songs.db.", 0) != 0 && name.rfind(".Songs.bak.", 0) != 0)) {
        ADD_FAILURE() << "unexpected file " << name;
        return false;
      }
      std::error_code error;
      uintmax_t size = fs::file_size(entry.path(), error);
      if (!error && size != bytesA.size() && size != bytesB.size()) ++partialTemporaries;
      fs::remove(entry.path(), error);
    }
    if (!fs::exists(path)) {
      ADD_FAILURE() << "Songs.db is not there";
      return false;
    }
    for (const std::string& found : {path, backup}) {
      if (found == backup && !fs::exists(backup)) continue;
      std::string bytes = ReadAll(found);
      if (bytes != bytesA && bytes != bytesB) {
        ADD_FAILURE() << found << " is neither the old nor the new catalogue (" << bytes.size()
                      << " bytes)";
        return false;
      }
      SongsDatabase loaded(nullptr);
      if (loaded.Load(found.c_str()) != 0) {
        ADD_FAILURE() << found << " does not load";
        return false;
      }
      int expected = bytes == bytesA ? 1000 : 600;
      if (loaded.recordCount(0) != expected || loaded.consistencyErrors() != 0) {
        ADD_FAILURE() << found << " loads with " << loaded.recordCount(0) << " songs";
        return false;
      }
    }
    return true;
  };
  KillCounts counts = KillRepeatedly(saveForever, cycle, check, path);
  counts.temporaryPartial = partialTemporaries;
  Report("Songs.db", counts, cycle);
  EXPECT_GT(counts.kills, 0);
  EXPECT_EQ(counts.onlyBackup, 0);
}

int g_stopAtStep = 0;
void StopAtStep(int step) {
  if (step == g_stopAtStep) _exit(0);
}

// A save that stops dead after each of its steps (the temporary file written,
// the backup linked, the backup in place, the file replaced) leaves a
// Songs.db that loads: the old catalogue up to the last step, then the new
// one; Songs.bak, when there, is a whole earlier catalogue.
TEST(CrashSaveTest, CatalogueStoppedAfterEachSaveStep) {
  SetMessageBoxHook(Silent);
  SongsDatabase a(nullptr);
  SongsDatabase b(nullptr);
  FillCatalogue(&a, 300, "old");
  FillCatalogue(&b, 200, "new");
  for (int step = 1; step <= 4; ++step) {
    std::string folder = Scratch(("steps" + std::to_string(step)).c_str());
    std::string path = folder + "/Songs.db";
    ASSERT_EQ(b.Save(path.c_str(), 0), 0);
    ASSERT_EQ(a.Save(path.c_str(), 0), 0);  // Songs.bak holds b, Songs.db holds a
    std::string bytesA = ReadAll(path);
    std::string bytesB = ReadAll(folder + "/Songs.bak");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      g_stopAtStep = step;
      SetSaveStepHookForTest(StopAtStep);
      (void)b.Save(path.c_str(), 0);  // the hook ends the child at its step
      _exit(kChildSaveFailed);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "step " << step;
    SongsDatabase loaded(nullptr);
    ASSERT_EQ(loaded.Load(path.c_str()), 0) << "step " << step;
    EXPECT_EQ(loaded.recordCount(0), step < 4 ? 300 : 200) << "step " << step;
    EXPECT_EQ(ReadAll(path), step < 4 ? bytesA : bytesB) << "step " << step;
    // Before the backup is replaced it is the catalogue saved before a.
    EXPECT_EQ(ReadAll(folder + "/Songs.bak"), step < 3 ? bytesB : bytesA) << "step " << step;
  }
}

}  // namespace
