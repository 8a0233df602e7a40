// The conversion pipeline end to end in a temporary folder: real files, the
// real encoder library from the build's bin/ folder, outputs checked with
// ffprobe as a black box.
#include "layerforge/watcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <functional>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "common/log_list.h"
#include "layerforge/encoder_binding.h"
#include "layerforge/settings.h"
#include "layerforge/test_bytes.h"
#include "mpegdec/mpeg_decoder.h"
#include "platform/archive.h"
#include "platform/archive_marks.h"
#include "platform/busy.h"
#include "platform/file_identity.h"
#include "platform/file.h"
#include "platform/file_lock.h"
#include "platform/home.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace {

// Log lines without their time stamps.
class VectorLog : public LogSink {
 public:
  void AddLine(const char* line, bool) override {
    const char* text = std::strstr(line, "   ");
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(text ? text + 3 : line);
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  std::string All() {
    std::string all;
    for (const std::string& l : Lines()) all += l + "\n";
    return all;
  }
  int Count(const std::string& part) {
    int n = 0;
    for (const std::string& l : Lines()) n += l.find(part) != std::string::npos ? 1 : 0;
    return n;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

class VectorStatus : public StatusLine {
 public:
  void SetStatus(const char* text) override {
    std::lock_guard<std::mutex> lock(mutex_);
    texts.push_back(text);
    if (std::strncmp(text, "Encoding MPEG", 13) == 0) {
      if (stopOnEncoding) RequestWatcherStop();
      if (onEncoding) {
        std::function<void()> once = std::move(onEncoding);
        onEncoding = nullptr;
        once();
      }
    }
  }
  std::vector<std::string> Texts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return texts;
  }
  bool stopOnEncoding = false;
  std::function<void()> onEncoding;  // run once, at the first encoding text

 private:
  std::mutex mutex_;
  std::vector<std::string> texts;
};

VectorLog g_log;
VectorStatus g_status;

// A tone of seconds at frequency, 16-bit PCM.
Bytes ToneWave(int channels, int frequency, double seconds) {
  int n = static_cast<int>(frequency * seconds);
  std::vector<int16_t> samples;
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < channels; ++c) {
      samples.push_back(
          static_cast<int16_t>(8000 * std::sin(2 * std::numbers::pi * (440 + 220 * c) * i /
                                               frequency)));
    }
  }
  return SimpleWave(1, channels, static_cast<uint32_t>(frequency), 16, SampleBytes(samples));
}

struct Probe {
  std::string codec;
  int sampleRate = 0;
  int channels = 0;
  int frames = 0;
  long bitRate = 0;
  double duration = 0;
};

bool HaveTool(const char* tool) {
  std::string command = std::string("command -v ") + tool + " > /dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// ffprobe as a black box: codec, rate, channels, frame count, bit rate, duration.
Probe FfProbe(const std::string& path) {
  std::string out = path + ".ffprobe";
  std::string command =
      "ffprobe -v error -count_frames -show_entries "
      "stream=codec_name,sample_rate,channels,nb_read_frames,bit_rate:"
      "format=duration -of default=nw=1 '" +
      path + "' > '" + out + "' 2>&1";
  Probe p;
  if (std::system(command.c_str()) != 0) return p;
  std::ifstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "codec_name") p.codec = value;
    if (key == "sample_rate") p.sampleRate = std::atoi(value.c_str());
    if (key == "channels") p.channels = std::atoi(value.c_str());
    if (key == "nb_read_frames") p.frames = std::atoi(value.c_str());
    if (key == "bit_rate") p.bitRate = std::atol(value.c_str());
    if (key == "duration") p.duration = std::atof(value.c_str());
  }
  return p;
}

// The separator that joined paths carry on this system.
#if defined(_WIN32)
const std::string kSep = "\\";
#else
const std::string kSep = "/";
#endif

// The mark store over a state file in memory, for systems whose own mark
// cannot be cleared (Wine reads the archive attribute as always set), and for
// a home folder that cannot be written (failWrite).
class MemoryMarkFileSystem : public MarkFileSystem {
 public:
  bool Identify(const char* path, FileIdentity* out) override {
    return GetFileIdentity(path, out) == 0;
  }
  bool StateIdentity(FileIdentity* out) override {
    if (!haveState_) return false;
    out->fileId = 1;
    out->size = static_cast<long long>(state_.size());
    out->modified = version_;
    return true;
  }
  bool ReadState(std::string* text) override {
    *text = state_;
    return haveState_;
  }
  int AppendState(const std::string& text) override {
    if (failWrite) return -1;
    state_ += text;
    haveState_ = true;
    ++version_;
    return 0;
  }
  int WriteState(const std::string& text) override {
    if (failWrite) return -1;
    state_ = text;
    haveState_ = true;
    ++version_;
    return 0;
  }
  int SyncState() override { return failWrite ? -1 : 0; }
  int LockState() override { return 0; }
  void UnlockState() override {}
  std::atomic<bool> failWrite{false};

 private:
  std::string state_;
  bool haveState_ = false;
  long long version_ = 0;
};

class StoreMarker : public ArchiveMarker {
 public:
  bool IsSet(const char* path) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return store_.IsNew(path);
  }
  int Clear(const char* path, const FileIdentity& taken) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return store_.Set(path, taken);
  }
  int Set(const char* path, const FileIdentity& taken) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return store_.Forget(path, taken);
  }
  MemoryMarkFileSystem fs;

 private:
  std::mutex mutex_;
  MarkStore store_{&fs};
};

// True when the system's own mark can be cleared here.
bool SystemMarkWorks(const fs::path& folder) {
  std::string probe = (folder / "mark-probe").string();
  WriteBytes(probe, Bytes{1});
  bool works = SystemClearArchive(probe.c_str()) == 0 && !SystemIsArchiveSet(probe.c_str());
  fs::remove(probe);
  return works;
}

class Watcher : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    MpegDecoderInit();
    LogInit(&g_log);
    SetStatusLine(&g_status);
  }

  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::path(::testing::TempDir()) / (std::string("lfapp_") + info->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "home");
    fs::create_directories(root_ / "in");
    fs::create_directories(root_ / "out");
    SetHomeFolder((root_ / "home").string().c_str());
    if (!SystemMarkWorks(root_)) {
      marker_ = std::make_unique<StoreMarker>();
      SetArchiveMarker(marker_.get());
    }
    const char* build = std::getenv("ORVO_TEST_BUILD_DIR");
    bin_ = build ? std::string(build) + "/bin" : "";
    SetEncoderLibraryFolder(bin_.c_str());
    ClearWatcherStop();
    g_log.Clear();
    g_status.stopOnEncoding = false;
    g_status.onEncoding = nullptr;
    SetFileLeasesUsable(true);
    settings_ = ConverterSettings{};
    std::snprintf(settings_.InDir, sizeof settings_.InDir, "%s", In().c_str());
    std::snprintf(settings_.OutDir, sizeof settings_.OutDir, "%s", Out().c_str());
    PutSettings(settings_);
  }

  void TearDown() override {
    ClearWatcherStop();
    SetFileLeasesUsable(true);
    g_status.onEncoding = nullptr;
    PutSettings(ConverterSettings{});
    SetEncoderLibraryFolder(nullptr);
    SetHomeFolder(nullptr);
    SetArchiveMarker(nullptr);
    marker_.reset();
  }

  std::string In() const { return (root_ / "in").string(); }
  std::string Out() const { return (root_ / "out").string(); }
  std::string InFile(const char* name) const { return In() + "/" + name; }
  std::string OutFile(const char* name) const { return Out() + "/" + name; }

  void Use(int channelsIndex, int bitRateIndex, const char* extension, int deleteAfter = 0) {
    settings_.ChannelsIndex = static_cast<int8_t>(channelsIndex);
    settings_.BitRateIndex = static_cast<int8_t>(bitRateIndex);
    std::snprintf(settings_.Extension, sizeof settings_.Extension, "%s", extension);
    settings_.DeleteAfterConversion = static_cast<int8_t>(deleteAfter);
    PutSettings(settings_);
  }

  // A pass; when files waited to stand still, a second one right after (as the
  // command line's --once does, less the second's wait), counted together.
  PassSummary Pass() {
    PassSummary s;
    WatcherPass(&s);
    if (s.waiting == 0) return s;
    PassSummary t;
    WatcherPass(&t);
    t.converted += s.converted;
    t.failed += s.failed;
    t.busy += s.busy;
    t.stopped += s.stopped;
    return t;
  }

  // RunWatcher on its own thread until done() holds or a minute passes.
  void WatchUntil(const std::function<bool()>& done) {
    std::thread worker(RunWatcher);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline) SleepMilliseconds(50);
    RequestWatcherStop();
    worker.join();
    ClearWatcherStop();
  }

  void RequireEncoder() {
    if (!fs::exists(bin_ + "/" + EncoderLibraryName(2)))
      GTEST_SKIP() << "encoder library not built";
  }

  fs::path root_;
  std::string bin_;
  ConverterSettings settings_;
  std::unique_ptr<StoreMarker> marker_;
};

TEST_F(Watcher, WaveInputsBecomeLayerTwoWithTheChosenChannelsBitrateAndName) {
  RequireEncoder();
  if (!HaveTool("ffprobe")) GTEST_SKIP() << "ffprobe missing";
  struct Case {
    const char* name;
    int channels, frequency;
    double seconds;
    int channelsIndex, bitRateIndex;
    const char* extension;
    const char* outName;
    int outChannels;
    long kbps;
  } cases[] = {
      {"song.wav", 1, 44100, 1.5, 1, 3, "mp2", "song.mp2", 2, 128},             // mono to stereo
      {"take.final.wav", 2, 48000, 1.0, 0, 3, "mp2", "take.final.mp2", 1, 64},  // stereo to mono
      {"jingle.wav", 2, 44100, 1.0, 3, 5, "", "jingle.wav", 2, 192},  // joint keeps stereo
      {"noext", 1, 48000, 0.5, 3, 0, "mp2", "noext", 1, 32},          // no dot: name kept
  };
  for (const Case& c : cases) {
    WriteBytes(InFile(c.name), ToneWave(c.channels, c.frequency, c.seconds));
    Use(c.channelsIndex, c.bitRateIndex, c.extension);
    PassSummary s = Pass();
    EXPECT_EQ(1, s.converted) << c.name << "\n" << g_log.All();
    EXPECT_EQ(0, s.failed) << c.name;
    Probe p = FfProbe(OutFile(c.outName));
    EXPECT_EQ("mp2", p.codec) << c.name;
    EXPECT_EQ(c.frequency, p.sampleRate) << c.name;
    EXPECT_EQ(c.outChannels, p.channels) << c.name;
    EXPECT_EQ(c.kbps * 1000, p.bitRate) << c.name;
    int frames = static_cast<int>(std::ceil(c.frequency * c.seconds / 1152));
    EXPECT_GE(p.frames, frames) << c.name;
    EXPECT_LE(p.frames, frames + 3) << c.name;
    EXPECT_NEAR(c.seconds, p.duration, 0.15) << c.name;
    EXPECT_TRUE(fs::exists(InFile(c.name))) << c.name << " kept without the delete flag";
    // The line names the output as it stands, not the partial file it grew in.
    std::string ok = std::string(c.outName) + " MPEG software encoded Ok";
    EXPECT_EQ(1, g_log.Count(ok)) << c.name << "\n" << g_log.All();
    EXPECT_EQ(0, g_log.Count(".lfpart")) << c.name << "\n" << g_log.All();
    fs::remove(InFile(c.name));
  }
  EXPECT_EQ(4, g_log.Count("MPEG software encoded Ok")) << g_log.All();
  std::vector<std::string> status = g_status.Texts();
  ASSERT_FALSE(status.empty());
  EXPECT_EQ("Status: Idle", status.back());
}

TEST_F(Watcher, MpegInputIsDecodedFirstAndDeletedOnlyAfterACompleteOutput) {
  RequireEncoder();
  if (!HaveTool("twolame") || !HaveTool("lame") || !HaveTool("ffprobe"))
    GTEST_SKIP() << "tools missing";
  std::string wave = (root_ / "source.wav").string();
  WriteBytes(wave, ToneWave(2, 44100, 1.0));
  ASSERT_EQ(
      0, std::system(("twolame --quiet -b 192 '" + wave + "' '" + InFile("a.mp2") + "'").c_str()));
  ASSERT_EQ(
      0, std::system(("lame --quiet -m m -b 64 '" + wave + "' '" + InFile("b.mp3") + "'").c_str()));
  Use(3, 3, "out.mp2", 1);
  PassSummary s = Pass();
  EXPECT_EQ(2, s.converted) << g_log.All();
  EXPECT_FALSE(fs::exists(InFile("a.mp2")));
  EXPECT_FALSE(fs::exists(InFile("b.mp3")));
  Probe a = FfProbe(OutFile("a.out.mp2"));
  EXPECT_EQ(2, a.channels);
  EXPECT_EQ(44100, a.sampleRate);
  Probe b = FfProbe(OutFile("b.out.mp2"));
  EXPECT_EQ(1, b.channels);  // joint stereo keeps the mono source mono
  EXPECT_EQ(64000, b.bitRate);
  // Each deletion comes right after its "encoded Ok" line.
  std::vector<std::string> lines = g_log.Lines();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find(" deleted") != std::string::npos) {
      ASSERT_GT(i, 0u);
      EXPECT_NE(std::string::npos, lines[i - 1].find("MPEG software encoded Ok")) << g_log.All();
    }
  }
  EXPECT_EQ(2, g_log.Count(" deleted"));
  EXPECT_EQ(2, g_log.Count("MPEG decoded ok"));
}

TEST_F(Watcher, BadInputsAreLoggedOnceKeptAndNeverCrashTheWatcher) {
  RequireEncoder();
  Bytes tone = SampleBytes(std::vector<int16_t>(4000, 100));
  Bytes past;  // a data chunk that claims more than the file holds
  AppendChunk(&past, "fmt ", FormatPayload(1, 1, 44100, 16));
  AppendText(&past, "data");
  AppendLe(&past, 1000000, 4);
  past.insert(past.end(), tone.begin(), tone.end());
  Bytes truncated = SimpleWave(1, 2, 44100, 16, tone);
  truncated.resize(40);  // the format chunk whole, no data chunk
  struct Case {
    const char* name;
    Bytes bytes;
    const char* line;  // nullptr: no line at all
    bool converts;
  } cases[] = {
      {"text.wav", Bytes{'h', 'e', 'l', 'l', 'o'}, ": Unknown file format", false},
      {"empty.wav", Bytes{}, ": Unknown file format", false},
      {"truncated.wav", truncated, "No data in file", false},
      {"eightbit.wav", SimpleWave(1, 1, 44100, 8, tone), ": Unknown file format", false},
      {"float.wav", SimpleWave(3, 1, 44100, 32, tone), ": Unknown file format", false},
      {"nochannels.wav", SimpleWave(1, 0, 44100, 16, tone), nullptr, false},
      {"hirate.wav", SimpleWave(1, 2, 96000, 16, tone),
       "Sampling frequency conversion not supported", false},
      // "encoded Ok", or the encoder's own line for an input cut short
      {"pastend.wav", Riff(past), "MPEG software encoded", true},
  };
  Use(1, 3, "mp2", 1);
  for (const Case& c : cases) {
    g_log.Clear();
    WriteBytes(InFile(c.name), c.bytes);
    PassSummary first = Pass();
    PassSummary second = Pass();
    EXPECT_EQ(c.converts ? 1 : 0, first.converted) << c.name << "\n" << g_log.All();
    EXPECT_EQ(0, second.converted + second.failed) << c.name << " taken twice";
    if (c.line) {
      EXPECT_EQ(1, g_log.Count(c.line)) << c.name << "\n" << g_log.All();
    } else {
      EXPECT_EQ(0u, g_log.Lines().size()) << c.name << "\n" << g_log.All();
    }
    // An input that holds less than its header gives is converted but kept,
    // once the encoder reports it so.
    bool kept = !c.converts || g_log.Count("Holds less audio than its header gives") == 1;
    EXPECT_EQ(kept, fs::exists(InFile(c.name))) << c.name;
    fs::remove(InFile(c.name));
  }
}

TEST_F(Watcher, FoldersLinksAndFilesNotNewAreLeftAlone) {
  fs::create_directories(root_ / "in" / "sub");
  WriteBytes((root_ / "in" / "sub" / "inner.wav").string(), ToneWave(1, 44100, 0.1));
  WriteBytes((root_ / "elsewhere.wav").string(), ToneWave(1, 44100, 0.1));
  std::error_code ec;  // links may be refused (Windows without the right)
  fs::create_symlink(root_ / "elsewhere.wav", root_ / "in" / "link.wav", ec);
  PassSummary s = Pass();
  EXPECT_TRUE(s.listed);
  EXPECT_EQ(0, s.converted + s.failed + s.busy);
  EXPECT_TRUE(g_log.Lines().empty()) << g_log.All();
  EXPECT_TRUE(fs::is_empty(root_ / "out"));
}

// A file that vanishes between the listing and its turn.
class VanishingMarker : public ArchiveMarker {
 public:
  bool IsSet(const char* path) override {
    fs::remove(path);
    return true;
  }
  int Clear(const char*, const FileIdentity&) override {
    ++clears;
    return 0;
  }
  int Set(const char*, const FileIdentity&) override { return 0; }
  int clears = 0;
};

TEST_F(Watcher, FileThatVanishesBeforeItsTurnIsSkippedQuietly) {
  WriteBytes(InFile("gone.wav"), ToneWave(1, 44100, 0.1));
  VanishingMarker marker;
  SetArchiveMarker(&marker);
  PassSummary s = Pass();
  SetArchiveMarker(nullptr);
  EXPECT_EQ(0, s.converted + s.failed);
  EXPECT_EQ(0, marker.clears);
  EXPECT_TRUE(g_log.Lines().empty()) << g_log.All();
}

TEST_F(Watcher, IdleWithoutFoldersAndIdleStatusForAMissingInputFolder) {
  PutSettings(ConverterSettings{});
  size_t before = g_status.Texts().size();
  PassSummary s = Pass();
  EXPECT_FALSE(s.listed);
  EXPECT_EQ(before, g_status.Texts().size()) << "status touched while idle";

  std::snprintf(settings_.InDir, sizeof settings_.InDir, "%s", (root_ / "missing").string().c_str());
  PutSettings(settings_);
  s = Pass();
  EXPECT_FALSE(s.listed);
  ASSERT_EQ(before + 1, g_status.Texts().size());
  EXPECT_EQ("Status: Idle", g_status.Texts().back());
  EXPECT_TRUE(g_log.Lines().empty());
}

TEST_F(Watcher, MissingEncoderKeepsTheOriginal) {
  RequireEncoder();
  Use(1, 3, "mp2", 1);
  WriteBytes(InFile("a.wav"), ToneWave(2, 44100, 1.0));
  SetEncoderLibraryFolder((root_ / "home").string().c_str());  // no library there, nor beside the test
  PassSummary s = Pass();
  EXPECT_EQ(1, s.failed);
  EXPECT_EQ(1, g_log.Count("ERROR VENDLE2.DLL not found or wrong")) << g_log.All();
  EXPECT_TRUE(fs::exists(InFile("a.wav")));

}

TEST_F(Watcher, BusyFileIsTakenOnALaterPassAndMarksSurviveARestart) {
  RequireEncoder();
  Use(1, 3, "mp2");
  File writer;
  ASSERT_EQ(0, writer.Open(InFile("live.wav").c_str(), FileMode::kWrite, false));
  Bytes bytes = ToneWave(1, 44100, 0.5);
  writer.Write(bytes.data(), bytes.size());
  PassSummary s = Pass();
  EXPECT_EQ(1, s.busy);
  EXPECT_TRUE(g_log.Lines().empty()) << g_log.All();
  writer.Close();
  s = Pass();
  EXPECT_EQ(1, s.converted) << g_log.All();

  // A restart: the mark store is read anew from the home folder.
  SetHomeFolder((root_ / "out").string().c_str());
  SetHomeFolder((root_ / "home").string().c_str());
  s = Pass();
  EXPECT_EQ(0, s.converted + s.failed);
  // Writing the file again makes it new.
  WriteBytes(InFile("live.wav"), ToneWave(1, 44100, 0.6));
  s = Pass();
  EXPECT_EQ(1, s.converted) << g_log.All();
}

// Writes bytes into path in pieces, each with its own open and close (a copy
// tool, a transfer server, `dd >>` in a loop), pause ms apart.
void AppendInPieces(const std::string& path, const Bytes& bytes, int pieces, unsigned pause) {
  size_t step = (bytes.size() + pieces - 1) / pieces;
  for (size_t at = 0; at < bytes.size(); at += step) {
    File f;
    if (f.Open(path.c_str(), FileMode::kAppend, false) != 0) return;
    f.Write(bytes.data() + at, std::min(step, bytes.size() - at));
    f.Close();
    SleepMilliseconds(pause);
  }
}

TEST_F(Watcher, AFileStillBeingWrittenIsConvertedOnceWholeAfterTheWriterStops) {
  RequireEncoder();
  Use(1, 3, "mp2", 1);
  Bytes appended = ToneWave(1, 44100, 3.0);
  Bytes held = ToneWave(2, 44100, 2.0);
  std::atomic<bool> written{false};
  // One writer appends in separate steps 0.3 s apart; the other keeps its file
  // open and pauses 1.2 s between pieces, with leases unavailable, so only the
  // file's standing still tells.
  SetFileLeasesUsable(false);
  std::thread writers([&] {
    std::thread pausing([&] {
      File f;
      if (f.Open(InFile("held.wav").c_str(), FileMode::kWrite, false) != 0) return;
      size_t step = held.size() / 3 + 1;
      for (size_t at = 0; at < held.size(); at += step) {
        f.Write(held.data() + at, std::min(step, held.size() - at));
        f.Sync();
        SleepMilliseconds(1200);
      }
      f.Close();
    });
    AppendInPieces(InFile("appended.wav"), appended, 10, 300);
    pausing.join();
    written = true;
  });
  WatchUntil([&] { return written && g_log.Count(" deleted") == 2; });
  writers.join();
  EXPECT_EQ(2, g_log.Count("MPEG software encoded Ok")) << g_log.All();
  EXPECT_EQ(0, g_log.Count("Unknown file format")) << g_log.All();
  if (HaveTool("ffprobe")) {
    EXPECT_NEAR(3.0, FfProbe(OutFile("appended.mp2")).duration, 0.15);
    EXPECT_NEAR(2.0, FfProbe(OutFile("held.mp2")).duration, 0.15);
  }
  EXPECT_FALSE(fs::exists(InFile("appended.wav")));
  EXPECT_FALSE(fs::exists(InFile("held.wav")));
}

TEST_F(Watcher, AFileReplacedWhileItConvertsIsKeptAndConvertedAgain) {
  RequireEncoder();
  Use(3, 3, "mp2", 1);  // the source's channels: the output tells the recordings apart
  Bytes old = ToneWave(2, 44100, 2.0);
  Bytes newer = ToneWave(1, 44100, 1.0);
  struct Case {
    const char* name;
    bool renamedOver;
  } cases[] = {{"overwritten.wav", false}, {"renamed.wav", true}};
  for (const Case& c : cases) {
    g_log.Clear();
    std::string in = InFile(c.name);
    WriteBytes(in, old);
    std::string staged = (root_ / "staged.wav").string();
    g_status.onEncoding = [&] {
      SleepMilliseconds(20);  // a different mtime even on a coarse clock
      // Windows may refuse to replace a file being read: no assertions here.
      if (c.renamedOver) {
        WriteBytes(staged, newer);
        std::error_code ec;
        fs::rename(staged, in, ec);
      } else if (FILE* f = std::fopen(in.c_str(), "wb")) {
        std::fwrite(newer.data(), 1, newer.size(), f);
        std::fclose(f);
      }
    };
    Pass();
    if (ReadBytes(in) != newer) {
#if defined(_WIN32)
      continue;  // the system kept the file from being replaced while it was read
#else
      ADD_FAILURE() << c.name << ": not replaced";
#endif
    }
    EXPECT_TRUE(fs::exists(in)) << c.name << "\n" << g_log.All();
    EXPECT_EQ(0, g_log.Count(std::string(c.name) + " deleted")) << c.name << "\n" << g_log.All();
    EXPECT_EQ(1, g_log.Count("Changed while it was converted, not deleted") +
                     g_log.Count("ERROR"))
        << c.name << "\n" << g_log.All();
    PassSummary again = Pass();
    EXPECT_EQ(1, again.converted) << c.name << "\n" << g_log.All();
    EXPECT_FALSE(fs::exists(in)) << c.name;
    if (!HaveTool("ffprobe")) continue;
    Probe p = FfProbe(OutFile(c.name).substr(0, OutFile(c.name).size() - 3) + "mp2");
    EXPECT_EQ(1, p.channels) << c.name << ": the output is the new recording";
    EXPECT_NEAR(1.0, p.duration, 0.15) << c.name;
  }
}

TEST_F(Watcher, ALinkOrFifoAtTheOutputNameIsReplacedNeverWrittenThrough) {
  RequireEncoder();
  Use(1, 3, "mp2");
  std::string outside = (root_ / "outside.bin").string();
  WriteBytes(outside, Bytes{'k', 'e', 'e', 'p'});
  std::error_code ec;  // links may be refused (Windows without the right)
  fs::create_symlink(outside, OutFile("linked.mp2"), ec);
  bool haveLink = !ec;
  bool haveFifo = false;
#if !defined(_WIN32)
  haveFifo = mkfifo(OutFile("fifo.mp2").c_str(), 0666) == 0;
#endif
  if (!haveLink && !haveFifo) GTEST_SKIP() << "neither links nor FIFOs here";
  WriteBytes(InFile("linked.wav"), ToneWave(1, 44100, 0.3));
  WriteBytes(InFile("fifo.wav"), ToneWave(1, 44100, 0.3));
  PassSummary s = Pass();  // a FIFO written through would hang here
  EXPECT_EQ(2, s.converted) << g_log.All();
  EXPECT_EQ((Bytes{'k', 'e', 'e', 'p'}), ReadBytes(outside));
  for (const char* name : {"linked.mp2", "fifo.mp2"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(OutFile(name)))) << name;
    EXPECT_GT(fs::file_size(OutFile(name)), 1000u) << name;
  }
}

TEST_F(Watcher, InputsCollidingOnOneOutputNameGiveOneOutputAndKeepTheOthers) {
  RequireEncoder();
  Use(1, 3, "mp2", 1);
  std::vector<std::string> names = {"take.wav", "take.wave", "take.mp3"};
#if !defined(_WIN32)
  names.push_back("take.WAV");
#endif
  for (const std::string& name : names) WriteBytes(InFile(name.c_str()), ToneWave(1, 44100, 0.3));
  PassSummary s = Pass();
  EXPECT_EQ(1, s.converted) << g_log.All();
  EXPECT_EQ(static_cast<int>(names.size()) - 1,
            g_log.Count("already made from another file in this pass, skipped"))
      << g_log.All();
  int left = 0;
  for (const std::string& name : names) left += fs::exists(InFile(name.c_str())) ? 1 : 0;
  EXPECT_EQ(static_cast<int>(names.size()) - 1, left);
  EXPECT_TRUE(fs::exists(OutFile("take.mp2")));
  EXPECT_EQ(0, Pass().converted + Pass().failed) << "each skipped once, not on every pass";
}

TEST_F(Watcher, MarksThatCannotBeSavedAreLoggedOnceAndEachFileConvertsOnce) {
  RequireEncoder();
  Use(1, 3, "mp2");
  StoreMarker full;  // a home folder on a full disk
  full.fs.failWrite = true;
  SetArchiveMarker(&full);
  for (int i = 0; i < 20; ++i)
    WriteBytes(InFile(("f" + std::to_string(i) + ".wav").c_str()), ToneWave(1, 44100, 0.1));
  int converted = 0;
  for (int pass = 0; pass < 5; ++pass) converted += Pass().converted;
  SetArchiveMarker(marker_.get());
  EXPECT_EQ(20, converted) << g_log.All();
  EXPECT_EQ(20, g_log.Count("MPEG software encoded Ok"));
  EXPECT_EQ(1, g_log.Count("ERROR saving the marks")) << g_log.All();
}

TEST_F(Watcher, ControlCharactersOfANameAreShownEscapedInItsLogLine) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows names hold no control characters";
#else
  WriteBytes(InFile("forged\n12:00:00.000   x.wav deleted.wav"), Bytes{'n', 'o'});
  Pass();
  std::vector<std::string> lines = g_log.Lines();
  ASSERT_EQ(1u, lines.size()) << g_log.All();
  EXPECT_NE(std::string::npos, lines[0].find("forged\\n12:00:00.000")) << lines[0];
  EXPECT_NE(std::string::npos, lines[0].find(": Unknown file format")) << lines[0];
#endif
}

TEST_F(Watcher, OutputThatWouldOverwriteTheInputIsRefused) {
  RequireEncoder();
  std::snprintf(settings_.OutDir, sizeof settings_.OutDir, "%s/",
                In().c_str());  // another spelling
  PutSettings(settings_);
  Use(1, 3, "");
  Bytes bytes = ToneWave(2, 44100, 0.5);
  WriteBytes(InFile("same.wav"), bytes);
  PassSummary s = Pass();
  EXPECT_EQ(1, s.failed);
  EXPECT_EQ(1, g_log.Count("Output would overwrite the input file")) << g_log.All();
  EXPECT_EQ(bytes, ReadBytes(InFile("same.wav")));
  EXPECT_EQ(0, Pass().failed) << "refused once, not on every pass";

  // With an extension the output lands in the input folder and is itself new:
  // the next pass finds that its output would be itself.
  if (!HaveTool("ffprobe")) return;
  Use(1, 3, "mp2");
  WriteBytes(InFile("other.wav"), bytes);
  EXPECT_EQ(1, Pass().converted);
  s = Pass();
  EXPECT_EQ(1, s.failed);
  EXPECT_EQ("mp2", FfProbe(InFile("other.mp2")).codec);
}

TEST_F(Watcher, StopCutsAConversionShortAndKeepsItsMark) {
  RequireEncoder();
  Use(1, 3, "mp2", 1);
  WriteBytes(InFile("long.wav"), ToneWave(2, 44100, 2.0));
  g_status.stopOnEncoding = true;
  PassSummary s = Pass();
  EXPECT_EQ(1, s.stopped) << g_log.All();
  EXPECT_EQ(1, g_log.Count("ABORT ")) << g_log.All();
  EXPECT_TRUE(fs::exists(InFile("long.wav")));
  g_status.stopOnEncoding = false;
  ClearWatcherStop();
  s = Pass();
  EXPECT_EQ(1, s.converted) << g_log.All();
}

TEST_F(Watcher, RunsOnItsOwnThreadUntilStopped) {
  RequireEncoder();
  Use(1, 3, "mp2");
  std::thread worker(RunWatcher);
  WriteBytes(InFile("late.wav"), ToneWave(1, 48000, 0.3));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (g_log.Count("MPEG software encoded Ok") == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    // The dialog thread may confirm new settings at any moment.
    PutSettings(settings_);
    SleepMilliseconds(20);
  }
  RequestWatcherStop();
  worker.join();
  EXPECT_EQ(1, g_log.Count("MPEG software encoded Ok")) << g_log.All();
}

TEST_F(Watcher, SecondConverterTakesATemporaryFileOfItsOwn) {
  std::string shared = (root_ / "home" / "mpegdecoded.tmp").string();
  EXPECT_EQ(shared, TemporaryFilePath());

  SetHomeFolder((root_ / "out").string().c_str());  // let go of the first home
  TemporaryFilePath();
  FileLock other;  // another converter owns the name there
  ASSERT_EQ(0, other.TryLock((root_ / "home" / "mpegdecoded.lock").string().c_str()));
  SetHomeFolder((root_ / "home").string().c_str());
  std::string own =
      (root_ / "home").string() + kSep + "mpegdecoded-" + std::to_string(CurrentProcessId()) + ".tmp";
  EXPECT_EQ(own, TemporaryFilePath());
}

TEST(WatcherNames, OutputNameTakesTheExtensionAfterTheLastDotOfTheName) {
  struct Case {
    const char* outDir;
    const char* name;
    const char* extension;
    const char* expectedName;
  } cases[] = {
      {"/out", "song.wav", "mp2", "song.mp2"},
      {"/out", "song.wav", "", "song.wav"},
      {"/out", "take.final.wav", "mp2", "take.final.mp2"},
      {"/out.d", "noext", "mp2", "noext"},
      {"/out", "trailing.", "mp2", "trailing.mp2"},
  };
  for (const Case& c : cases) {
    char out[260];
    EXPECT_TRUE(MakeOutputPath(out, sizeof out, c.outDir, c.name, c.extension)) << c.name;
    EXPECT_EQ(std::string(c.outDir) + kSep + c.expectedName, out) << c.name;
  }
  char small[12];
  EXPECT_FALSE(MakeOutputPath(small, sizeof small, "/out", "long-name.wav", "mp2"));
}

}  // namespace
