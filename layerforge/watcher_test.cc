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
#include "layerforge/output_file.h"
#include "layerforge/quiet_time.h"
#include "layerforge/settings.h"
#include "layerforge/test_bytes.h"
#include "layerforge/watcher_context.h"
#include "mpegdec/mpeg_decoder.h"
#include "layerforge/archive_mark.h"
#include "layerforge/marks_store.h"
#include "platform/busy.h"
#include "platform/clock.h"
#include "platform/file_identity.h"
#include "platform/file.h"
#include "platform/file_lock.h"
#include "platform/home.h"
#include "platform/process.h"
#include "common/path.h"

namespace fs = std::filesystem;

namespace {

// Log lines without their time stamps.
class VectorLog : public LogSink {
 public:
  // Keeps only the text after the first run of three spaces, where the time stamp ends, so
  // "12:00:00.000   a.wav deleted" is stored as "a.wav deleted". A line without such a run is kept
  // whole. The lock is needed because conversion workers log from their own threads while a test
  // reads.
  void AddLine(const char* line, bool) override {
    const char* text = std::strstr(line, "   ");
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(text ? text + 3 : line);
  }
  // Returns a copy taken under the lock, so callers can loop over it while workers keep appending.
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  // Joins every line with a newline, for the messages of failed expectations.
  std::string All() {
    std::string all;
    for (const std::string& l : Lines()) all += l + "\n";
    return all;
  }
  // Counts lines, not occurrences: a line holding part twice adds one. The tests depend on this
  // when they expect one outcome line per file.
  int Count(const std::string& part) {
    int n = 0;
    for (const std::string& l : Lines()) n += l.find(part) != std::string::npos ? 1 : 0;
    return n;
  }
  // Called at the start of each test or case, because the log sink is shared by the whole suite.
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Records every status text and lets a test act in the middle of a conversion: a stop request at
// the first decoding or encoding text, or a one-shot action at the first encoding text.
class VectorStatus : public StatusLine {
 public:
  // Runs on whichever thread reports progress, the watcher's or a worker's. The lock is held for
  // the whole call, onEncoding's action included.
  void SetStatus(const char* text) override {
    std::lock_guard<std::mutex> lock(mutex_);
    texts.push_back(text);
    // Alone or among the texts of several conversions at once.
    if (stopOnDecoding && std::strstr(text, "Decoding MPEG") != nullptr) RequestWatcherStop();
    // Matched as a substring, because with several conversions at once the text holds every
    // worker's latest text.
    if (std::strstr(text, "Encoding MPEG") != nullptr) {
      if (stopOnEncoding) RequestWatcherStop();
      if (onEncoding) {
        // The action is moved out and the member emptied before it runs, so only the first
        // encoding text triggers it. A later text, from another worker or a later step, finds
        // onEncoding empty.
        std::function<void()> once = std::move(onEncoding);
        onEncoding = nullptr;
        once();
      }
    }
  }
  // A copy under the lock, for checks made after a pass while no worker is writing.
  std::vector<std::string> Texts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return texts;
  }
  // The flags and the action are set by a test before a pass. SetUp resets them and TearDown drops
  // the action, so none carries into the next test.
  bool stopOnEncoding = false;
  bool stopOnDecoding = false;
  std::function<void()> onEncoding;  // run once, at the first encoding text

 private:
  std::mutex mutex_;
  std::vector<std::string> texts;
};

// Suite-wide sink and status line, installed once in SetUpTestSuite; each test clears the log
// instead of making new ones.
VectorLog g_log;
VectorStatus g_status;

// The marks as a test keeps them where the system's cannot be cleared, or
// fails them on purpose.
class Marks {
 public:
  // Where the system's archive mark cannot be cleared, the tests install a Marks object in the
  // context; nullptr leaves the system's marks in force.
  virtual ~Marks() = default;
  // True when the file is to be treated as new input.
  virtual bool IsSet(const char* path) = 0;
  // Records the file as taken, with the identity it had when taken; 0 means success.
  virtual int Clear(const char* path, const FileIdentity& taken) = 0;
  // Success by default, so a store that needs no flushing does nothing at the end of a pass.
  virtual int Flush() { return 0; }
};

// The world as the tests show it to the watcher: the system's clock moved on
// by the tests (LetTimePass), so that a quiet time passes without waiting for
// it, or the system's own (realClock); the system's marks or the test's; what
// the system tells of writers, or nothing (leases false: as on a file system
// without leases, or for another user's files).
class TestContext : public WatcherContext {
 public:
  // Wall-clock nanoseconds plus the offset LetTimePass has built up, unless realClock is set.
  // After LetTimePass(1.5) the watcher sees a time 1 500 000 000 ns ahead, so a one-second quiet
  // time has passed without waiting.
  long long Now() override {
    return WallClockNanoseconds() + (realClock.load() ? 0 : ahead.load());
  }
  // The pointer is loaded once, so a test swapping markers between two loads cannot mix two stores
  // in one answer.
  bool IsMarked(const char* path) override {
    Marks* m = marks.load();
    return m != nullptr ? m->IsSet(path) : WatcherContext::IsMarked(path);
  }
  int ClearMarkAs(const char* path, const FileIdentity& taken) override {
    Marks* m = marks.load();
    return m != nullptr ? m->Clear(path, taken) : WatcherContext::ClearMarkAs(path, taken);
  }
  int FlushMarks() override {
    Marks* m = marks.load();
    return m != nullptr ? m->Flush() : WatcherContext::FlushMarks();
  }
  // Only a definite answer, kNone or kWriting, becomes kUnknown when leases is false. Any other
  // state the system gives passes through unchanged. With leases off, the watcher can rely only on
  // the quiet time to know that a writer has stopped.
  WriterState Writer(const char* path, int* error) override {
    WriterState state = WatcherContext::Writer(path, error);
    bool told = state == WriterState::kNone || state == WriterState::kWriting;
    return told && !leases.load() ? WriterState::kUnknown : state;
  }

  // Atomic: the tests change these while the watcher's thread and its workers read them.
  std::atomic<long long> ahead{0};
  std::atomic<bool> realClock{false};
  std::atomic<bool> leases{true};
  std::atomic<Marks*> marks{nullptr};
};

// Every test's watcher asks this context; SetUp and TearDown reset its fields.
TestContext g_context;

// Truncated to whole nanoseconds and added to the offset Now applies: 1.5 seconds adds 1 500 000
// 000.
void LetTimePass(double seconds) { g_context.ahead += static_cast<long long>(seconds * 1e9); }

// A tone of seconds at frequency, 16-bit PCM.
Bytes ToneWave(int channels, int frequency, double seconds) {
  // The number of sample frames: 44100 Hz for 1.5 s gives 66150.
  int n = static_cast<int>(frequency * seconds);
  std::vector<int16_t> samples;
  // Interleaved frames: channel c holds a sine of 440 + 220·c Hz at amplitude 8000, so a stereo
  // tone has 440 Hz left and 660 Hz right. Distinct channels let the outputs show whether stereo
  // was kept.
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < channels; ++c) {
      samples.push_back(
          static_cast<int16_t>(8000 * std::sin(2 * std::numbers::pi * (440 + 220 * c) * i /
                                               frequency)));
    }
  }
  // Format code 1 is integer PCM in WAVE.
  return SimpleWave(1, channels, static_cast<uint32_t>(frequency), 16, SampleBytes(samples));
}

// Zero and empty defaults: when ffprobe fails or prints nothing, every field check fails rather
// than passing on stale data.
struct Probe {
  std::string codec;
  int sampleRate = 0;
  int channels = 0;
  int frames = 0;
  long bitRate = 0;
  double duration = 0;
};

// Runs the POSIX shell's "command -v"; exit status 0 means the tool is on the PATH. A missing tool
// makes the test skip, not fail.
bool HaveTool(const char* tool) {
  std::string command = std::string("command -v ") + tool + " > /dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// ffprobe as a black box: codec, rate, channels, frame count, bit rate, duration.
Probe FfProbe(const std::string& path) {
  // ffprobe's output goes to a file beside the probed one, so the program's own streams stay
  // clean.
  std::string out = path + ".ffprobe";
  // -count_frames makes ffprobe decode the stream and count frames; default=nw=1 prints bare
  // key=value lines, one per field.
  std::string command =
      "ffprobe -v error -count_frames -show_entries "
      "stream=codec_name,sample_rate,channels,nb_read_frames,bit_rate:"
      "format=duration -of default=nw=1 '" +
      path + "' > '" + out + "' 2>&1";
  Probe p;
  // A nonzero exit, for example for a missing output, returns the empty Probe.
  if (std::system(command.c_str()) != 0) return p;
  std::ifstream in(out);
  std::string line;
  // Lines without '=' are ignored. When a key appears more than once, the last value wins.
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
// Expected paths are built with this, to compare whole with the paths the program joins.
const std::string kSep = "/";
#endif

// The mark store over a state file in memory, for systems whose own mark
// cannot be cleared (Wine reads the archive attribute as always set), and for
// a home folder that cannot be written (failWrite).
class MemoryMarkFileSystem : public MarkFileSystem {
 public:
  // Files are identified as the system sees them; only the state file lives in memory.
  bool Identify(const char* path, FileIdentity* out) override {
    return GetFileIdentity(path, out) == 0;
  }
  // No state file exists before the first write. After that, modified is a counter bumped on every
  // write, so the store sees each change, even one that leaves the size the same. The fileId is
  // fixed, since there is only one state file.
  bool StateIdentity(FileIdentity* out) override {
    if (!haveState_) return false;
    out->fileId = 1;
    out->size = static_cast<long long>(state_.size());
    out->modified = version_;
    return true;
  }
  // The text is set even when there is no state; the return value tells whether there is one.
  bool ReadState(std::string* text) override {
    *text = state_;
    return haveState_;
  }
  // With failWrite set, it fails with -1 and leaves the state unchanged, as a full disk would.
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
  // Fails along with the writes, so a store that checks only the sync still sees the failure.
  int SyncState() override { return failWrite ? -1 : 0; }
  // No locking is needed here: StoreMarker's mutex already serialises every use of the store.
  int LockState() override { return 0; }
  void UnlockState() override {}
  // Atomic: set by a test while the watcher may be running.
  std::atomic<bool> failWrite{false};

 private:
  // The whole state file; appends and rewrites act on this string.
  std::string state_;
  bool haveState_ = false;
  long long version_ = 0;
};

// A MarkStore over the in-memory state. IsSet asks whether the store treats the file as new; Clear
// records the taken identity. The mutex serialises the workers' clears when several conversions
// run at once. Flush keeps the Marks default.
class StoreMarker : public Marks {
 public:
  bool IsSet(const char* path) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return store_.IsNew(path);
  }
  int Clear(const char* path, const FileIdentity& taken) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return store_.Set(path, taken);
  }
  // Declared before store_, so it is constructed first, and the store is handed the address of a
  // built member.
  MemoryMarkFileSystem fs;

 private:
  std::mutex mutex_;
  // Bound to fs at construction, for the whole life of the marker.
  MarkStore store_{&fs};
};

// True when the system's own mark can be cleared here.
bool SystemMarkWorks(const fs::path& folder) {
  // Writes a one-byte file, clears its system mark, and checks that the mark now reads as clear.
  // If either step fails, SetUp falls back to a StoreMarker.
  std::string probe = (folder / "mark-probe").string();
  WriteBytes(probe, Bytes{1});
  bool works = SystemClearArchive(probe.c_str()) == 0 && !SystemIsArchiveSet(probe.c_str());
  fs::remove(probe);
  return works;
}

// Gives each test its own folders, home folder, watcher and settings. It restores the process-wide
// state afterwards, since the log, status line and context are globals.
class Watcher : public ::testing::Test {
 protected:
  // Once per suite: the decoder is initialised, and the log and status line are installed before
  // any watcher or worker can report.
  static void SetUpTestSuite() {
    MpegDecoderInit();
    LogInit(&g_log);
    SetStatusLine(&g_status);
  }

  // The folder is named after the test and emptied first, so files left by an earlier run are
  // never taken as new input.
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::path(::testing::TempDir()) / (std::string("lfapp_") + info->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "home");
    fs::create_directories(root_ / "in");
    fs::create_directories(root_ / "out");
    // The home folder receives the converter's own files, such as the temporary decode file and
    // the marks.
    SetHomeFolder((root_ / "home").string().c_str());
    // A StoreMarker is installed only where the system's mark cannot be cleared; otherwise the
    // context keeps asking the system.
    if (!SystemMarkWorks(root_)) {
      marker_ = std::make_unique<StoreMarker>();
      g_context.marks = marker_.get();
    }
    // The encoder library is looked for in the build's bin folder; without the variable the folder
    // is empty.
    const char* build = std::getenv("ORVO_TEST_BUILD_DIR");
    bin_ = build ? std::string(build) + "/bin" : "";
    SetEncoderLibraryFolder(bin_.c_str());
    // The stop flag is process-wide. A stop left over from an earlier test would cut this test's
    // conversions short.
    ClearWatcherStop();
    g_log.Clear();
    g_status.stopOnEncoding = false;
    g_status.stopOnDecoding = false;
    g_status.onEncoding = nullptr;
    g_context.leases = true;
    g_context.ahead = 0;
    g_context.realClock = false;
    // A new watcher for every test, so what an earlier watcher saw cannot carry over: first-seen
    // times, outputs made, files that failed.
    watcher_ = std::make_unique<InputWatcher>(&g_context);
    // A one-second quiet time that the Pass helper lets pass on the test clock, so most tests
    // never wait for real.
    UseQuietSeconds(1);
    // Settings start from their defaults with only the two folders set. Each test then chooses
    // channels, bitrate and extension through Use.
    settings_ = ConverterSettings{};
    std::snprintf(settings_.InDir, sizeof settings_.InDir, "%s", In().c_str());
    std::snprintf(settings_.OutDir, sizeof settings_.OutDir, "%s", Out().c_str());
    PutSettings(settings_);
  }

  // The watcher is destroyed first, while the context and marker it may still ask are alive. The
  // marks pointer is cleared before the marker is freed.
  void TearDown() override {
    ClearWatcherStop();
    g_status.onEncoding = nullptr;
    watcher_.reset();
    g_context.leases = true;
    g_context.realClock = false;
    // Defaults are restored so other suites in the same process see the converter's ordinary
    // settings.
    UseQuietSeconds(kDefaultQuietSeconds);
    PutSettings(ConverterSettings{});
    SetEncoderLibraryFolder(nullptr);
    SetHomeFolder(nullptr);
    g_context.marks = nullptr;
    marker_.reset();
  }

  // The folders as created in SetUp.
  std::string In() const { return (root_ / "in").string(); }
  std::string Out() const { return (root_ / "out").string(); }
  // As the program joins them, so that log lines compare whole.
  std::string InFile(const char* name) const { return In() + PathSeparator() + name; }
  // Joined with the program's separator, so expected log lines compare with the logged ones
  // character for character.
  std::string OutFile(const char* name) const { return Out() + PathSeparator() + name; }

  // Stores the choices at once with PutSettings, as the watcher reads its settings anew through
  // GetSettings. The index meanings follow from the cases below: channel index 1 made stereo from
  // mono, 0 made mono, 3 kept the source's channels.
  void Use(int channelsIndex, int bitRateIndex, const char* extension, int deleteAfter = 0) {
    settings_.ChannelsIndex = static_cast<int8_t>(channelsIndex);
    settings_.BitRateIndex = static_cast<int8_t>(bitRateIndex);
    std::snprintf(settings_.Extension, sizeof settings_.Extension, "%s", extension);
    settings_.DeleteAfterConversion = static_cast<int8_t>(deleteAfter);
    PutSettings(settings_);
  }

  // Static so that TearDown can restore kDefaultQuietSeconds through it.
  static void UseQuietSeconds(int seconds) {
    WatchSettings watch;
    watch.QuietSeconds = seconds;
    PutWatchSettings(watch);
  }

  // A pass; when files waited to be quiet, a second one once the longest quiet
  // time has passed on the watcher's clock (as the command line's --once does,
  // less the wait), counted together.
  PassSummary Pass() {
    // A first pass. A file new to this watcher is usually counted as waiting here, since it has
    // not yet been quiet for the quiet time since it was first seen.
    PassSummary s;
    watcher_->Pass(&s);
    // Nothing waited, so a second pass would see nothing new.
    if (s.waiting == 0) return s;
    WatchSettings watch;
    GetWatchSettings(&watch);
    // The longest wait is that of a recording whose header promised nothing: QuietSeconds times
    // kInProgressFactor. One more second makes the second pass take everything. With QuietSeconds
    // 1, time moves on by kInProgressFactor + 1 seconds.
    LetTimePass(watch.QuietSeconds * kInProgressFactor + 1);
    PassSummary t;
    watcher_->Pass(&t);
    // Outcomes of both passes are summed; listed, waiting, recordingsWaiting and claimed come from
    // the second pass alone.
    t.converted += s.converted;
    t.failed += s.failed;
    t.busy += s.busy;
    t.stopped += s.stopped;
    return t;
  }

  // The watcher's Run on its own thread until done() holds or a minute passes.
  void WatchUntil(const std::function<bool()>& done) {
    // Run passes with the real one-second sleep between them, on its own thread, while this thread
    // polls.
    std::thread worker([this] { watcher_->Run(); });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline) SleepMilliseconds(50);
    // Run returns after the pass that sees the stop, so the join waits for that pass to end.
    RequestWatcherStop();
    worker.join();
    // Cleared so that later passes of the same test are not stopped.
    ClearWatcherStop();
  }

  void RequireEncoder() {
    // Without the encoder library in bin_, nothing can be encoded and the test is skipped.
    if (!fs::exists(bin_ + "/" + EncoderLibraryName(2)))
      GTEST_SKIP() << "encoder library not built";
  }

  // Per test: the folder tree, the library folder, the settings last put, the fallback marker, and
  // the watcher under test.
  fs::path root_;
  std::string bin_;
  ConverterSettings settings_;
  std::unique_ptr<StoreMarker> marker_;
  std::unique_ptr<InputWatcher> watcher_;
};

// Each case converts one freshly written tone and checks the output as a black box with ffprobe.
// Rate, channels, bitrate, frame count and duration must all match what the settings asked for.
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
  // One case after another in the same folders. Each input is removed at the end of its case, so
  // every pass sees exactly one input.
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
    // A Layer II frame holds 1152 samples per channel, so 44100 Hz × 1.5 s = 66150 samples needs
    // ceil(57.4) = 58 frames. Up to three more are accepted.
    int frames = static_cast<int>(std::ceil(c.frequency * c.seconds / 1152));
    EXPECT_GE(p.frames, frames) << c.name;
    EXPECT_LE(p.frames, frames + 3) << c.name;
    EXPECT_NEAR(c.seconds, p.duration, 0.15) << c.name;
    // DeleteAfterConversion is 0 in every case, so each input must remain.
    EXPECT_TRUE(fs::exists(InFile(c.name))) << c.name << " kept without the delete flag";
    // The line names the output as it stands, not the partial file it grew in.
    std::string ok = std::string(c.outName) + " MPEG software encoded Ok";
    EXPECT_EQ(1, g_log.Count(ok)) << c.name << "\n" << g_log.All();
    // The partial file's name must never show up in the log.
    EXPECT_EQ(0, g_log.Count(".lfpart")) << c.name << "\n" << g_log.All();
    fs::remove(InFile(c.name));
  }
  EXPECT_EQ(4, g_log.Count("MPEG software encoded Ok")) << g_log.All();
  std::vector<std::string> status = g_status.Texts();
  ASSERT_FALSE(status.empty());
  // The status line returns to idle after the last pass.
  EXPECT_EQ("Status: Idle", status.back());
}

// Layer II made by twolame at 192 kbit/s and mono Layer III made by lame at 64 kbit/s. Both must
// be decoded first, encoded, and deleted once their outputs are complete.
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
  // The extension "out.mp2" replaces the text after the last dot, so "a.mp2" becomes "a.out.mp2".
  // The output never takes the input's own name. Delete is on.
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
  // Each deletion comes right after its "encoded Ok" line and its loudness.
  std::vector<std::string> lines = g_log.Lines();
  // Every deletion line must be preceded by its "encoded Ok" line and the loudness line; the guard
  // on i keeps i - 2 within the vector.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find(" deleted") != std::string::npos) {
      ASSERT_GT(i, 1u);
      EXPECT_NE(std::string::npos, lines[i - 2].find("MPEG software encoded Ok")) << g_log.All();
      EXPECT_NE(std::string::npos, lines[i - 1].find(" LUFS, LRA ")) << g_log.All();
    }
  }
  EXPECT_EQ(2, g_log.Count(" deleted"));
  EXPECT_EQ(2, g_log.Count("MPEG decoded ok"));
}

// Inputs that are malformed, unsupported or short, each written, passed twice, and checked for one
// log line and for being taken only once.
TEST_F(Watcher, BadInputsAreLoggedOnceKeptAndNeverCrashTheWatcher) {
  RequireEncoder();
  Bytes tone = SampleBytes(std::vector<int16_t>(4000, 100));
  // The data chunk's size says 1000000 bytes, while only 8000 bytes of samples follow.
  Bytes past;  // a data chunk that claims more than the file holds
  AppendChunk(&past, "fmt ", FormatPayload(1, 1, 44100, 16));
  AppendText(&past, "data");
  AppendLe(&past, 1000000, 4);
  past.insert(past.end(), tone.begin(), tone.end());
  Bytes truncated = SimpleWave(1, 2, 44100, 16, tone);
  // Forty bytes keep the header and the format chunk whole, and cut off before any data chunk.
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
      {"twelvebit.wav", SimpleWave(1, 1, 44100, 12, tone), ": Unknown file format", false},
      {"halffloat.wav", SimpleWave(3, 1, 44100, 16, tone), ": Unknown file format", false},
      {"nochannels.wav", SimpleWave(1, 0, 44100, 16, tone), nullptr, false},
      {"hirate.wav", SimpleWave(1, 2, 96000, 16, tone),
       "Sampling frequency conversion not supported", false},
      // "encoded Ok", or the encoder's own line for an input cut short
      {"pastend.wav", Riff(past), "MPEG software encoded", true},
  };
  // Delete is on: a file that fails must still be kept, which the check on fs::exists below
  // confirms.
  Use(1, 3, "mp2", 1);
  for (const Case& c : cases) {
    g_log.Clear();
    WriteBytes(InFile(c.name), c.bytes);
    PassSummary first = Pass();
    // A second pass must neither convert nor fail the same file again; the outcome of the first
    // pass is final.
    PassSummary second = Pass();
    EXPECT_EQ(c.converts ? 1 : 0, first.converted) << c.name << "\n" << g_log.All();
    EXPECT_EQ(0, second.converted + second.failed) << c.name << " taken twice";
    if (c.line) {
      EXPECT_EQ(1, g_log.Count(c.line)) << c.name << "\n" << g_log.All();
    } else {
      // A file declaring zero channels must be skipped without any log line.
      EXPECT_EQ(0u, g_log.Lines().size()) << c.name << "\n" << g_log.All();
    }
    // An input that holds less than its header gives is converted but kept,
    // once the encoder reports it so.
    bool kept = !c.converts || g_log.Count("Holds less audio than its header gives") == 1;
    EXPECT_EQ(kept, fs::exists(InFile(c.name))) << c.name;
    // Removed so the next case's passes see only their own file.
    fs::remove(InFile(c.name));
  }
}

TEST_F(Watcher, FoldersLinksAndFilesNotNewAreLeftAlone) {
  // A subfolder with a WAVE inside it, and a symbolic link to a WAVE outside the input folder.
  fs::create_directories(root_ / "in" / "sub");
  WriteBytes((root_ / "in" / "sub" / "inner.wav").string(), ToneWave(1, 44100, 0.1));
  WriteBytes((root_ / "elsewhere.wav").string(), ToneWave(1, 44100, 0.1));
  std::error_code ec;  // links may be refused (Windows without the right)
  // When the link cannot be made, only the subfolder is tested.
  fs::create_symlink(root_ / "elsewhere.wav", root_ / "in" / "link.wav", ec);
  PassSummary s = Pass();
  EXPECT_TRUE(s.listed);
  // Neither the subfolder nor the link may be converted, failed or reported busy.
  EXPECT_EQ(0, s.converted + s.failed + s.busy);
  EXPECT_TRUE(g_log.Lines().empty()) << g_log.All();
  EXPECT_TRUE(fs::is_empty(root_ / "out"));
}

// A file that vanishes between the listing and its turn.
class VanishingMarker : public Marks {
 public:
  bool IsSet(const char* path) override {
    fs::remove(path);
    return true;
  }
  // Counts clears; the test expects none, since no mark may be cleared for a file that was never
  // taken.
  int Clear(const char*, const FileIdentity&) override {
    ++clears;
    return 0;
  }
  int clears = 0;
};

TEST_F(Watcher, FileThatVanishesBeforeItsTurnIsSkippedQuietly) {
  WriteBytes(InFile("gone.wav"), ToneWave(1, 44100, 0.1));
  VanishingMarker marker;
  g_context.marks = &marker;
  PassSummary s = Pass();
  // Restored right after the pass: the local marker is gone when the test returns, while the
  // global context lives on.
  g_context.marks = marker_.get();
  EXPECT_EQ(0, s.converted + s.failed);
  EXPECT_EQ(0, marker.clears);
  EXPECT_TRUE(g_log.Lines().empty()) << g_log.All();
}

// With no folders set, a pass must not touch the status line. With a missing input folder, it must
// give exactly one idle text and no log line.
TEST_F(Watcher, IdleWithoutFoldersAndIdleStatusForAMissingInputFolder) {
  PutSettings(ConverterSettings{});
  size_t before = g_status.Texts().size();
  PassSummary s = Pass();
  EXPECT_FALSE(s.listed);
  EXPECT_EQ(before, g_status.Texts().size()) << "status touched while idle";

  // An input folder that does not exist, while the output folder stays set.
  std::snprintf(settings_.InDir, sizeof settings_.InDir, "%s", (root_ / "missing").string().c_str());
  PutSettings(settings_);
  s = Pass();
  EXPECT_FALSE(s.listed);
  ASSERT_EQ(before + 1, g_status.Texts().size());
  EXPECT_EQ("Status: Idle", g_status.Texts().back());
  EXPECT_TRUE(g_log.Lines().empty());
}

// No encoder library in the home folder: the pass fails with the library error, and the input is
// kept even though delete is on.
TEST_F(Watcher, MissingEncoderKeepsTheOriginal) {
  RequireEncoder();
  Use(1, 3, "mp2", 1);
  WriteBytes(InFile("a.wav"), ToneWave(2, 44100, 1.0));
  // The library folder points at the home folder, which holds no library.
  SetEncoderLibraryFolder((root_ / "home").string().c_str());  // no library there, nor beside the test
  PassSummary s = Pass();
  EXPECT_EQ(1, s.failed);
  EXPECT_EQ(1, g_log.Count("ERROR VENDLE2.DLL not found or wrong")) << g_log.All();
  EXPECT_TRUE(fs::exists(InFile("a.wav")));

}

// A file held open for writing is counted as busy and not logged. Once closed, it converts. Its
// mark survives a reload of the mark store, and writing the file again makes it new again.
TEST_F(Watcher, BusyFileIsTakenOnALaterPassAndMarksSurviveARestart) {
  RequireEncoder();
  Use(1, 3, "mp2");
  File writer;
  // Opened for writing and kept open, so the system can report a writer at the time of the first
  // pass.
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
  // Already taken before the reload: the reloaded marks must keep it from being converted again.
  EXPECT_EQ(0, s.converted + s.failed);
  // Writing the file again makes it new.
  WriteBytes(InFile("live.wav"), ToneWave(1, 44100, 0.6));
  s = Pass();
  EXPECT_EQ(1, s.converted) << g_log.All();
}

// The ways recorders and copy tools write a file: each writes the final bytes
// of its file, pausing as it goes, then records that it stopped.
struct Writer {
  // Used for messages and as the input file's name.
  const char* name;
  // Writes the final bytes to the path, pausing as it goes, and returns once the writer has
  // stopped.
  std::function<void(const std::string& path, const Bytes& bytes)> write;
};

// Real sleeps: these writers run against the real clock.
void Pause(double seconds) { SleepMilliseconds(static_cast<unsigned>(seconds * 1000)); }

// Keeps the file open and pauses between its pieces.
void WriteHeldOpen(const std::string& path, const Bytes& bytes, int pieces, double pause) {
  File f;
  if (f.Open(path.c_str(), FileMode::kWrite, false) != 0) return;
  size_t step = (bytes.size() + pieces - 1) / pieces;
  for (size_t at = 0; at < bytes.size(); at += step) {
    if (at > 0) Pause(pause);
    f.Write(bytes.data() + at, std::min(step, bytes.size() - at));
    f.Sync();
  }
  f.Close();
}

// A recorder: a header with no sizes, a pre-roll with the file open, the audio,
// then the sizes filled in.
void WritePreRoll(const std::string& path, const Bytes& bytes, double preRoll) {
  File f;
  // Opened for reading and writing, so the writer can later go back and rewrite the header.
  if (f.Open(path.c_str(), FileMode::kCreateRW, false) != 0) return;
  Bytes header(bytes.begin(), bytes.begin() + 44);
  for (int at : {4, 40}) std::fill(header.begin() + at, header.begin() + at + 4, 0);
  f.Write(header.data(), header.size());
  f.Sync();
  Pause(preRoll);
  // The audio goes in two halves with a one-second pause between them. The whole header, with its
  // sizes, is written over the start of the file last.
  size_t half = (bytes.size() - 44) / 2;
  f.Write(bytes.data() + 44, half);
  f.Sync();
  Pause(1.0);
  f.Write(bytes.data() + 44 + half, bytes.size() - 44 - half);
  f.Seek(0, 0);
  f.Write(bytes.data(), 44);
  f.Close();
}

// Separate open, write and close steps with the given pauses between them.
void WriteInSteps(const std::string& path, const Bytes& bytes, std::vector<double> pauses) {
  size_t pieces = pauses.size() + 1;
  size_t step = (bytes.size() + pieces - 1) / pieces;
  for (size_t i = 0, at = 0; at < bytes.size(); ++i, at += step) {
    if (i > 0) Pause(pauses[i - 1]);
    File f;
    if (f.Open(path.c_str(), FileMode::kAppend, false) != 0) return;
    f.Write(bytes.data() + at, std::min(step, bytes.size() - at));
    f.Close();
  }
}

// The whole file allocated first (header with its sizes, silence), then filled
// in separate open, seek, write and close steps.
void WritePreallocated(const std::string& path, const Bytes& bytes, int pieces, double pause) {
  Bytes empty(bytes.size(), 0);
  std::copy(bytes.begin(), bytes.begin() + 44, empty.begin());
  WriteBytes(path, empty);
  // The step covers only the audio after the 44 header bytes.
  size_t step = (bytes.size() - 44 + pieces - 1) / pieces;
  for (size_t at = 44; at < bytes.size(); at += step) {
    Pause(pause);
    File f;
    if (f.Open(path.c_str(), FileMode::kReadWrite, false) != 0) return;
    f.Seek(static_cast<long long>(at), 0);
    f.Write(bytes.data() + at, std::min(step, bytes.size() - at));
    f.Close();
  }
}

// Six ways of writing a file, run at the same time against the real clock, with leases reported
// and then hidden. Each file must convert exactly once, after its writer stops. Each output must
// be byte for byte the one the whole file gives.
TEST_F(Watcher, FilesStillBeingWrittenAreConvertedOnceWholeAfterTheWritersStop) {
  RequireEncoder();
  const std::vector<Writer> writers = {
      {"held-1.5s.wav", [](auto& p, auto& b) { WriteHeldOpen(p, b, 3, 1.5); }},
      {"held-3s.wav", [](auto& p, auto& b) { WriteHeldOpen(p, b, 2, 3.0); }},
      {"preroll.wav", [](auto& p, auto& b) { WritePreRoll(p, b, 2.5); }},
      {"steps.wav", [](auto& p, auto& b) { WriteInSteps(p, b, {1.0, 2.0, 1.5}); }},
      {"appended.wav", [](auto& p, auto& b) { WriteInSteps(p, b, std::vector<double>(9, 0.3)); }},
      {"preallocated.wav", [](auto& p, auto& b) { WritePreallocated(p, b, 3, 1.5); }},
  };
  // The default quiet time, longer than any writer's pause, on the real clock.
  g_context.realClock = true;
  // The default quiet time is longer than any writer's pause, so a file paused between pieces is
  // never taken early.
  UseQuietSeconds(kDefaultQuietSeconds);
  Use(1, 3, "mp2", 1);
  for (bool leases : {true, false}) {
    SCOPED_TRACE(leases ? "leases granted" : "leases unavailable");
    g_log.Clear();
    g_context.leases = leases;
    std::vector<Bytes> bytes;
    for (size_t i = 0; i < writers.size(); ++i)
      bytes.push_back(ToneWave(static_cast<int>(1 + i % 2), 44100, 1.0 + 0.25 * i));
    std::atomic<int> stopped{0};
    std::vector<std::thread> threads;
    for (size_t i = 0; i < writers.size(); ++i) {
      threads.emplace_back([&, i] {
        writers[i].write(InFile(writers[i].name), bytes[i]);
        ++stopped;
      });
    }
    // Done once every writer has returned and every file has its deletion line; delete is on.
    WatchUntil([&] {
      return stopped == static_cast<int>(writers.size()) &&
             g_log.Count(" deleted") == static_cast<int>(writers.size());
    });
    for (std::thread& t : threads) t.join();
    // Each output is the one the whole file makes.
    std::filesystem::create_directories(root_ / "ref");
    for (size_t i = 0; i < writers.size(); ++i) {
      const char* name = writers[i].name;
      // The name without its 4-byte ".wav".
      std::string base = std::string(name).substr(0, std::strlen(name) - 4);
      EXPECT_EQ(1, g_log.Count(base + ".mp2 MPEG software encoded Ok")) << name << "\n"
                                                                         << g_log.All();
      EXPECT_EQ(1, g_log.Count(std::string(name) + " deleted")) << name;
      EXPECT_FALSE(fs::exists(InFile(name))) << name;
      std::string refIn = (root_ / "ref" / name).string();
      std::string refOut = (root_ / "ref" / (base + ".mp2")).string();
      WriteBytes(refIn, bytes[i]);
      // The reference is converted directly from the complete bytes through ConvertFile, with the
      // process's temporary file.
      ASSERT_EQ(ConversionResult::kDone,
                ConvertFile(refIn.c_str(), refOut.c_str(), settings_, TemporaryFilePath()));
      EXPECT_TRUE(ReadBytes(refOut) == ReadBytes(OutFile((base + ".mp2").c_str())))
          << name << ": the output is not that of the whole file";
    }
    // No error line in either round.
    EXPECT_EQ(0, g_log.Count("ERROR")) << g_log.All();
  }
}

// The input is replaced while its conversion encodes, by writing over it or by renaming another
// file over it. The converted file must not be deleted, since what lies at the path is no longer
// what was read. The next pass must convert the new recording.
TEST_F(Watcher, AFileReplacedWhileItConvertsIsKeptAndConvertedAgain) {
  RequireEncoder();
  // Channel index 3 keeps the source's channels, so a mono output shows that the new one-second
  // mono recording was converted.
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
    // Runs at the first encoding text of the pass, while the old stereo recording is being
    // encoded.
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
    // On Windows the replacement may be refused while the file is read; then the case is dropped.
    if (ReadBytes(in) != newer) {
#if defined(_WIN32)
      continue;  // the system kept the file from being replaced while it was read
#else
      ADD_FAILURE() << c.name << ": not replaced";
#endif
    }
    EXPECT_TRUE(fs::exists(in)) << c.name << "\n" << g_log.All();
    EXPECT_EQ(0, g_log.Count(std::string(c.name) + " deleted")) << c.name << "\n" << g_log.All();
    // Either the line saying the file changed, or an error, must appear once.
    EXPECT_EQ(1, g_log.Count("Changed while it was converted, not deleted") +
                     g_log.Count("ERROR"))
        << c.name << "\n" << g_log.All();
    PassSummary again = Pass();
    EXPECT_EQ(1, again.converted) << c.name << "\n" << g_log.All();
    EXPECT_FALSE(fs::exists(in)) << c.name;
    if (!HaveTool("ffprobe")) continue;
    // The output's name: the input's "wav" replaced by "mp2".
    Probe p = FfProbe(OutFile(c.name).substr(0, OutFile(c.name).size() - 3) + "mp2");
    EXPECT_EQ(1, p.channels) << c.name << ": the output is the new recording";
    EXPECT_NEAR(1.0, p.duration, 0.15) << c.name;
  }
}

// A symbolic link and a FIFO already stand at the output names. The outputs must replace them as
// regular files, never writing through them: the link's target keeps its bytes.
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
  // A FIFO opened for writing blocks while no reader opens it, so writing through one would stop
  // the pass.
  haveFifo = mkfifo(OutFile("fifo.mp2").c_str(), 0666) == 0;
#endif
  if (!haveLink && !haveFifo) GTEST_SKIP() << "neither links nor FIFOs here";
  WriteBytes(InFile("linked.wav"), ToneWave(1, 44100, 0.3));
  WriteBytes(InFile("fifo.wav"), ToneWave(1, 44100, 0.3));
  PassSummary s = Pass();  // a FIFO written through would hang here
  EXPECT_EQ(2, s.converted) << g_log.All();
  EXPECT_EQ((Bytes{'k', 'e', 'e', 'p'}), ReadBytes(outside));
  for (const char* name : {"linked.mp2", "fifo.mp2"}) {
    // symlink_status does not follow a link, so this checks the entry at the output name itself.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(OutFile(name)))) << name;
    // More than a thousand bytes: a real encoded output, not an empty file.
    EXPECT_GT(fs::file_size(OutFile(name)), 1000u) << name;
  }
}

// Several inputs whose names all map to "take.mp2". One converts; each of the others is skipped
// with one line and kept, even with delete on.
TEST_F(Watcher, InputsCollidingOnOneOutputNameGiveOneOutputAndKeepTheOthers) {
  RequireEncoder();
  Use(1, 3, "mp2", 1);
  std::vector<std::string> names = {"take.wav", "take.wave", "take.mp3"};
#if !defined(_WIN32)
  // Only where names differ by case can take.WAV sit beside take.wav.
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
  // The skipped inputs must not be retried or logged again on later passes.
  EXPECT_EQ(0, Pass().converted + Pass().failed) << "each skipped once, not on every pass";
}

// A mark store whose every write fails. Twenty files over five passes must each convert exactly
// once, and the failure to save must be logged only once.
TEST_F(Watcher, MarksThatCannotBeSavedAreLoggedOnceAndEachFileConvertsOnce) {
  RequireEncoder();
  Use(1, 3, "mp2");
  StoreMarker full;  // a home folder on a full disk
  full.fs.failWrite = true;
  g_context.marks = &full;
  for (int i = 0; i < 20; ++i)
    WriteBytes(InFile(("f" + std::to_string(i) + ".wav").c_str()), ToneWave(1, 44100, 0.1));
  int converted = 0;
  // Five passes: the watcher must remember, for the life of the pass sequence, what it converted
  // even though no mark could be saved.
  for (int pass = 0; pass < 5; ++pass) converted += Pass().converted;
  // The fixture's own marker is restored before the local failing one goes out of scope.
  g_context.marks = marker_.get();
  EXPECT_EQ(20, converted) << g_log.All();
  EXPECT_EQ(20, g_log.Count("MPEG software encoded Ok"));
  EXPECT_EQ(1, g_log.Count("ERROR saving the marks")) << g_log.All();
}

TEST_F(Watcher, ControlCharactersOfANameAreShownEscapedInItsLogLine) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows names hold no control characters";
#else
  // The name holds a newline followed by text that looks like a time stamp and an outcome. The
  // two-byte content is no known format, so the file fails.
  WriteBytes(InFile("forged\n12:00:00.000   x.wav deleted.wav"), Bytes{'n', 'o'});
  Pass();
  std::vector<std::string> lines = g_log.Lines();
  // One log line: the newline inside the name must not split it into a second, forged line.
  ASSERT_EQ(1u, lines.size()) << g_log.All();
  // The newline appears as a backslash followed by n.
  EXPECT_NE(std::string::npos, lines[0].find("forged\\n12:00:00.000")) << lines[0];
  EXPECT_NE(std::string::npos, lines[0].find(": Unknown file format")) << lines[0];
#endif
}

// An output folder spelled differently, with a trailing separator, but naming the input folder.
// With no extension, the output would be the input itself, so the file is refused and left
// unchanged.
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
  // Refused files are not retried on later passes.
  EXPECT_EQ(0, Pass().failed) << "refused once, not on every pass";

  // With an extension the output lands in the input folder and is itself new:
  // the next pass finds that its output would be itself.
  if (!HaveTool("ffprobe")) return;
  // With the extension mp2, the output goes beside the input in the input folder.
  Use(1, 3, "mp2");
  WriteBytes(InFile("other.wav"), bytes);
  EXPECT_EQ(1, Pass().converted);
  s = Pass();
  // The fresh output in the input folder must not count as new input: no conversion, failure or
  // waiting on the next pass.
  EXPECT_EQ(0, s.converted + s.failed + s.waiting) << "an output is not new input\n" << g_log.All();
  EXPECT_EQ("mp2", FfProbe(InFile("other.mp2")).codec);
}

// A WAVE header with its sizes as a recorder leaves them until it stops.
Bytes WithDataSize(Bytes wave, uint32_t size) {
  // Writes size little-endian into the 4-byte data size of the canonical header at offset 40:
  // 0x100 becomes the bytes 00 01 00 00.
  for (int i = 0; i < 4; ++i) wave[40 + i] = static_cast<uint8_t>(size >> (8 * i));
  return wave;
}

// Recordings whose header sizes are still unset, or that hold nothing, wait kInProgressFactor
// times the quiet time. An input whose header gives no audio size is converted but never deleted.
// Only a complete file is converted and deleted.
TEST_F(Watcher, RecordingsInProgressWaitLongerAndTheirHeaderNeverAllowsADeletion) {
  RequireEncoder();
  Use(1, 3, "mp2", 1);
  Bytes tone = ToneWave(1, 44100, 0.5);
  Bytes header(tone.begin(), tone.begin() + 44);
  struct Case {
    const char* name;
    Bytes bytes;
    bool waitsLonger;    // still waiting once the plain quiet time has passed
    bool converts;       // an output appears
    const char* line;    // the line that says why the original stays (nullptr: deleted)
  } cases[] = {
      {"headeronly.wav", WithDataSize(header, 0), true, false, "Holds no audio, not converted"},
      {"sized-empty.wav", WithDataSize(header, 0x100), true, false,
       "Holds no audio, not converted"},
      {"unpatched.wav", WithDataSize(tone, 0xFFFFFFFFu), true, true,
       "Its header does not give the size of its audio, not deleted"},
      {"zero.wav", WithDataSize(tone, 0), true, true,
       "Its header does not give the size of its audio, not deleted"},
      {"complete.wav", tone, false, true, nullptr},
  };
  for (const Case& c : cases) {
    g_log.Clear();
    std::string base = std::string(c.name).substr(0, std::strlen(c.name) - 4);
    WriteBytes(InFile(c.name), c.bytes);
    PassSummary s;
    // Single passes here, not the helper, so each stage of the wait can be checked.
    watcher_->Pass(&s);
    // New to this watcher: waiting on the first pass whatever its header says.
    EXPECT_EQ(1, s.waiting) << c.name;
    // The plain one-second quiet time plus a margin: a complete file is taken now.
    LetTimePass(1.5);  // the plain quiet time
    watcher_->Pass(&s);
    // The in-progress cases are still waiting, and each is counted as a recording.
    EXPECT_EQ(c.waitsLonger ? 1 : 0, s.waiting) << c.name;
    EXPECT_EQ(c.waitsLonger ? 1 : 0, s.recordingsWaiting) << c.name;
    // Now the longer wait has passed as well, and every file is taken.
    LetTimePass(kInProgressFactor * 1.0);
    PassSummary last;
    watcher_->Pass(&last);
    EXPECT_EQ(0, last.waiting) << c.name;
    EXPECT_EQ(c.converts, fs::exists(OutFile((base + ".mp2").c_str()))) << c.name;
    // The original stays exactly where a reason line is expected, and stays byte for byte as
    // written.
    EXPECT_EQ(c.line != nullptr, fs::exists(InFile(c.name))) << c.name << "\n" << g_log.All();
    if (c.line) {
      EXPECT_EQ(1, g_log.Count(c.line)) << c.name << "\n" << g_log.All();
      EXPECT_EQ(c.bytes, ReadBytes(InFile(c.name))) << c.name;
    }
    // Exactly one "encoded Ok" when an output appears, none otherwise.
    EXPECT_EQ(0, g_log.Count("encoded Ok") - (c.converts ? 1 : 0)) << c.name << "\n" << g_log.All();
    fs::remove(InFile(c.name));
  }
}

// An output made from an input that was deleted afterwards is the only copy of that recording.
// Another input mapping to the same output must not replace it. The same input arriving again, or
// an other input whose original still exists, may replace it.
TEST_F(Watcher, OutputOfAnotherInputWhoseOriginalIsGoneIsNeverReplaced) {
  RequireEncoder();
  Use(3, 3, "mp2", 1);
  Bytes first = ToneWave(2, 44100, 0.5);
  Bytes second = ToneWave(1, 44100, 0.7);
  WriteBytes(InFile("take.wav"), first);
  // Converted and deleted: its output is now the only copy of this recording.
  ASSERT_EQ(1, Pass().converted) << g_log.All();
  Bytes made = ReadBytes(OutFile("take.mp2"));
  ASSERT_FALSE(fs::exists(InFile("take.wav")));

  // Another input with the same output name in a later pass: kept, and so is
  // the only copy of the first recording.
  WriteBytes(InFile("take.wave"), second);
  PassSummary s = Pass();
  // Counted as failed, with the line naming both files; the earlier output stays byte for byte.
  EXPECT_EQ(1, s.failed);
  EXPECT_EQ(1, g_log.Count("take.wave: Output " + OutFile("take.mp2") + " was made from " +
                           InFile("take.wav") + ", whose original is gone: kept, skipped"))
      << g_log.All();
  EXPECT_EQ(made, ReadBytes(OutFile("take.mp2")));
  EXPECT_EQ(second, ReadBytes(InFile("take.wave")));
  // The skip is logged once, not on every pass.
  EXPECT_EQ(0, Pass().failed) << "logged once";

  // The same input again (the hourly news) replaces its own output.
  WriteBytes(InFile("take.wav"), second);
  EXPECT_EQ(1, Pass().converted) << g_log.All();
  EXPECT_NE(made, ReadBytes(OutFile("take.mp2")));
  EXPECT_FALSE(fs::exists(InFile("take.wav")));

  // With the other original still there, its output can be made again: replaced.
  Use(3, 3, "mp2", 0);
  WriteBytes(InFile("keep.wav"), first);
  ASSERT_EQ(1, Pass().converted);
  WriteBytes(InFile("keep.wave"), second);
  EXPECT_EQ(1, Pass().converted) << g_log.All();
}

// The output folder is the input folder. An output name taken by a different input of the folder
// is refused. An output this watcher made from the same input on an earlier pass is replaced.
TEST_F(Watcher, InOneFolderAnOutputNeverReplacesAnotherInput) {
  RequireEncoder();
  std::snprintf(settings_.OutDir, sizeof settings_.OutDir, "%s", In().c_str());
  PutSettings(settings_);
  Use(1, 3, "mp2", 0);
  Bytes recording = ToneWave(1, 44100, 0.4);
  Bytes other = ToneWave(2, 44100, 0.3);
  WriteBytes(InFile("a.wav"), recording);
  WriteBytes(InFile("a.mp2"), other);  // a different recording, named so
  Pass();
  // Both recordings stay unchanged and no output is made.
  EXPECT_EQ(other, ReadBytes(InFile("a.mp2")));
  EXPECT_EQ(recording, ReadBytes(InFile("a.wav")));
  EXPECT_EQ(1, g_log.Count(InFile("a.wav") + ": Output would replace " + InFile("a.mp2") +
                           ", another input file of this folder, skipped"))
      << g_log.All();
  EXPECT_EQ(0, g_log.Count("encoded Ok")) << g_log.All();

  // Its own output of an earlier pass is not another input: replaced.
  WriteBytes(InFile("b.wav"), recording);
  EXPECT_EQ(1, Pass().converted) << g_log.All();
  Bytes made = ReadBytes(InFile("b.mp2"));
  // Writing b.wav again makes it new; the output it replaces is one this watcher made from it.
  WriteBytes(InFile("b.wav"), other);
  EXPECT_EQ(1, Pass().converted) << g_log.All();
  EXPECT_NE(made, ReadBytes(InFile("b.mp2")));
}

// The output folder is the home folder. Output names that would be the temporary decode file, the
// settings file or the marks file are refused. The input is kept and that file's bytes are left as
// they were.
TEST_F(Watcher, OutputsNeverLandOnTheConvertersOwnFiles) {
  RequireEncoder();
  std::string home = (root_ / "home").string();
  std::snprintf(settings_.OutDir, sizeof settings_.OutDir, "%s", home.c_str());
  PutSettings(settings_);
  // A settings file in the home folder, so there is something to protect.
  WriteBytes(home + "/Layerforge.cnf", Bytes{'I', 'n', 'D', 'i', 'r', '=', 'x', '\n'});
  struct Case {
    const char* name;
    const char* extension;
    const char* kept;  // the converter's file the output would have replaced
  } cases[] = {
      {"mpegdecoded.wav", "tmp", "mpegdecoded.tmp"},
      {"Layerforge.wav", "cnf", "Layerforge.cnf"},
      {"Layerforge.wav", "marks", "Layerforge.marks"},
  };
  for (const Case& c : cases) {
    g_log.Clear();
    Use(1, 3, c.extension, 1);
    // The converter's file that the output would have replaced, which may not exist yet.
    std::string kept = home + "/" + c.kept;
    bool existed = fs::exists(kept);
    Bytes before = existed ? ReadBytes(kept) : Bytes{};
    WriteBytes(InFile(c.name), ToneWave(1, 44100, 0.2));
    PassSummary s = Pass();
    EXPECT_EQ(1, s.failed) << c.name << "\n" << g_log.All();
    EXPECT_EQ(1, g_log.Count("would replace a file of the converter's own, skipped")) << g_log.All();
    EXPECT_TRUE(fs::exists(InFile(c.name))) << c.name;
    // The marks may gain a line for the refused file, so only the earlier bytes must stay a
    // prefix.
    if (existed) {  // the marks grow by the refused file's mark, nothing else changes
      Bytes after = ReadBytes(kept);
      EXPECT_TRUE(after.size() >= before.size() &&
                  std::equal(before.begin(), before.end(), after.begin()))
          << c.kept;
    }
    // Removed so the next case's pass sees only its own input.
    fs::remove(InFile(c.name));
  }
}

// The output folder disappears during encoding, so the partial output cannot be put in place. No
// "Ok" line, one write error naming the final output path, and the input kept although delete is
// on.
TEST_F(Watcher, OkIsLoggedOnlyOnceTheOutputIsInPlace) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows does not remove a folder while the partial output in it is open";
#endif
  RequireEncoder();
  Use(1, 3, "mp2", 1);
  WriteBytes(InFile("a.wav"), ToneWave(2, 44100, 1.0));
  // Runs at the first encoding text, once the partial output has been opened.
  g_status.onEncoding = [&] { fs::remove_all(Out()); };  // the output folder goes
  PassSummary s = Pass();
  EXPECT_EQ(1, s.failed) << g_log.All();
  EXPECT_EQ(0, g_log.Count("encoded Ok")) << g_log.All();
  EXPECT_EQ(1, g_log.Count("ERROR writing file " + OutFile("a.mp2") + ": ")) << g_log.All();
  EXPECT_TRUE(fs::exists(InFile("a.wav")));
}

// Names from 200 bytes up to the longest a path can hold must convert. The partial file they grow
// in must also fit, and none may be left afterwards.
TEST_F(Watcher, LongNamesAreConvertedWithTheirPartialFileWithinTheLimits) {
  RequireEncoder();
  // Short folders, so that a name near the 255-byte limit still fits a path.
  fs::path shortRoot = fs::temp_directory_path() / ("lf" + std::to_string(CurrentProcessId()));
  fs::remove_all(shortRoot);
  fs::create_directories(shortRoot / "i");
  fs::create_directories(shortRoot / "o");
  std::snprintf(settings_.InDir, sizeof settings_.InDir, "%s", (shortRoot / "i").string().c_str());
  std::snprintf(settings_.OutDir, sizeof settings_.OutDir, "%s", (shortRoot / "o").string().c_str());
  PutSettings(settings_);
  Use(1, 3, "mp2", 1);
  // At most 255 bytes, and no more than the path size leaves after the folder, a separator and the
  // terminator. An input folder of 20 bytes allows kPathSize − 22.
  size_t longest = std::min<size_t>(255, kPathSize - 1 - (shortRoot / "i").string().size() - 1);
  ASSERT_GE(longest, 200u) << "no room for long names under " << shortRoot;
  // Lengths beyond the allowed longest are skipped.
  for (size_t length : std::vector<size_t>{200, 239, 240, longest}) {
    if (length > longest) continue;
    // A name of exactly length bytes: n letters followed by ".wav".
    std::string name = std::string(length - 4, 'n') + ".wav";
    std::string in = (shortRoot / "i" / name).string();
    std::string out = (shortRoot / "o" / (name.substr(0, name.size() - 3) + "mp2")).string();
    WriteBytes(in, ToneWave(1, 44100, 0.2));
    PassSummary s = Pass();
    EXPECT_EQ(1, s.converted) << length << "\n" << g_log.All();
    EXPECT_TRUE(fs::exists(out)) << length;
    EXPECT_FALSE(fs::exists(in)) << length;
  }
  // No entry may start with ".lfpart": rfind at position 0 is 0 only for such a name.
  for (const auto& entry : fs::directory_iterator(shortRoot / "o"))
    EXPECT_NE(0u, entry.path().filename().string().rfind(".lfpart", 0)) << "partial file left";
  fs::remove_all(shortRoot);
}

// An unreadable input fails on every pass but is logged once, with the system's reason.
// Permissions are restored at the end so the folder can be removed.
TEST_F(Watcher, AFileThatCannotBeOpenedIsLoggedOnceWithTheReason) {
#if defined(_WIN32)
  GTEST_SKIP() << "no permission bits to take away here";
#else
  std::string path = InFile("locked.wav");
  WriteBytes(path, ToneWave(1, 44100, 0.2));
  fs::permissions(path, fs::perms::none);
  // When the file can still be read, for example by a user who can read any file, the permissions
  // are restored and the test is skipped.
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    GTEST_SKIP() << "this user reads any file";
  }
  PassSummary s = Pass();
  EXPECT_EQ(1, s.failed);
  s = Pass();
  // Each pass counts the failure again, but the log line is written once.
  EXPECT_EQ(1, s.failed) << "a failure on every pass";
  EXPECT_EQ(1, g_log.Count(path + ": cannot be opened: Permission denied")) << g_log.All();
  EXPECT_EQ(1u, g_log.Lines().size()) << g_log.All();
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(fs::exists(path));
#endif
}

// A stop during encoding of WAVE input, or during the decoding of MPEG input, cuts the conversion
// short. The step's own line is logged and the input is kept with its mark. No output is left, and
// the next pass converts the file.
TEST_F(Watcher, StopCutsAConversionShortAndKeepsItsMark) {
  RequireEncoder();
  Use(1, 3, "mp2", 1);
  // MPEG input, stopped while it is decoded into the temporary file.
  std::string source = (root_ / "source.wav").string();
  std::string mpeg = (root_ / "source.mp2").string();
  WriteBytes(source, ToneWave(2, 44100, 2.0));
  StreamInfo request;
  request.frequency = 44100;
  request.channels = 2;
  request.layer = 2;
  request.bitrate = 128;
  // Encodes the source into Layer II at 128 kbit/s stereo, 44100 Hz, to serve as MPEG input.
  ASSERT_EQ(0, EncodeWaveToMpeg(source.c_str(), mpeg.c_str(), &request, nullptr, nullptr));
  struct Case {
    const char* name;
    Bytes input;
    // Which flag of the status line requests the stop: set through this pointer before the pass,
    // cleared after it.
    bool VectorStatus::*stopWhen;
    const char* line;  // the step's own line for the stop
    const char* output;
  } cases[] = {
      {"long.wav", ToneWave(2, 44100, 2.0), &VectorStatus::stopOnEncoding, "ABORT ", "long.mp2"},
      {"coded.mp2", ReadBytes(mpeg), &VectorStatus::stopOnDecoding, "USER ABORTED ", "coded.mp2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_log.Clear();
    WriteBytes(InFile(c.name), c.input);
    // The stop is requested from the progress callback's own thread at the first matching text.
    g_status.*c.stopWhen = true;
    PassSummary s = Pass();
    EXPECT_EQ(1, s.stopped) << g_log.All();
    EXPECT_EQ(0, s.failed) << g_log.All();
    EXPECT_EQ(1, g_log.Count(c.line)) << g_log.All();
    EXPECT_TRUE(fs::exists(InFile(c.name)));
    EXPECT_FALSE(fs::exists(OutFile(c.output)));
    g_status.*c.stopWhen = false;
    // The stop stays requested until cleared; without this, the next pass would be cut short too.
    ClearWatcherStop();
    s = Pass();
    EXPECT_EQ(1, s.converted) << g_log.All();
    EXPECT_TRUE(fs::exists(OutFile(c.output)));
  }
}

// Several conversions at once: forty short files, WAVE and MPEG (Layer II
// of our encoder, Layer III of lame where it is installed), mono and stereo,
// two frequencies; every output is byte for byte the one made one file at a
// time, and the log holds each outcome line once, whole.
TEST_F(Watcher, ConversionsAtOnceMakeTheOutputsOfOneAtATime) {
  RequireEncoder();
  bool lame = HaveTool("lame");
  Use(3, 5, "out.mp2");
  std::vector<std::pair<std::string, Bytes>> inputs;
  for (int i = 0; i < 40; ++i) {
    // Mono and stereo alternate; every third file is 48000 Hz; durations run 0.2 to 0.4 s in steps
    // of 0.05.
    int channels = 1 + i % 2;
    int frequency = i % 3 == 0 ? 48000 : 44100;
    Bytes wave = ToneWave(channels, frequency, 0.2 + 0.05 * (i % 5));
    std::string name = "f" + std::to_string(i);
    // One in four is Layer II at 64 kbit/s per channel, one in four is Layer III from lame where
    // installed, and the rest are WAVE.
    if (i % 4 == 1) {
      std::string source = (root_ / "source.wav").string();
      std::string mpeg = (root_ / "source.mp2").string();
      WriteBytes(source, wave);
      StreamInfo request;
      request.frequency = frequency;
      request.channels = channels;
      request.layer = 2;
      request.bitrate = 64 * channels;
      ASSERT_EQ(0, EncodeWaveToMpeg(source.c_str(), mpeg.c_str(), &request, nullptr, nullptr));
      inputs.emplace_back(name + ".mp2", ReadBytes(mpeg));
    } else if (i % 4 == 3 && lame) {
      std::string source = (root_ / "source.wav").string();
      std::string mpeg = (root_ / "source.mp3").string();
      WriteBytes(source, wave);
      ASSERT_EQ(0, std::system(("lame --quiet -b 96 '" + source + "' '" + mpeg + "'").c_str()));
      inputs.emplace_back(name + ".mp3", ReadBytes(mpeg));
    } else {
      inputs.emplace_back(name + ".wav", wave);
    }
  }
  std::map<std::string, Bytes> first;
  for (int atOnce : {1, 2, 4}) {
    SCOPED_TRACE(atOnce);
    AudioSettings audio;
    audio.ConversionsAtOnce = atOnce;
    PutAudioSettings(audio);
    // The outputs of the previous round are removed; the inputs were removed at the end of each
    // round and are written anew.
    fs::remove_all(Out());
    fs::create_directories(Out());
    g_log.Clear();
    for (const auto& [name, bytes] : inputs) WriteBytes(InFile(name.c_str()), bytes);
    PassSummary s = Pass();
    EXPECT_EQ(40, s.converted) << g_log.All();
    EXPECT_EQ(0, s.failed);
    EXPECT_EQ(40, g_log.Count("MPEG software encoded Ok")) << g_log.All();
    for (const auto& [name, bytes] : inputs) {
      // The base name up to the first dot, so "f3.mp3" and "f3.wav" alike give "f3".
      std::string base = name.substr(0, name.find('.'));
      // MPEG input is encoded from its decode file, which the line names.
      std::string ok = " --> " + OutFile((base + ".out.mp2").c_str()) + " MPEG software encoded Ok";
      int whole = 0;
      for (const std::string& line : g_log.Lines()) {
        bool fromInput = line.rfind(InFile(name.c_str()) + ok, 0) == 0;
        // Lines for MPEG input start with the decode file's path in the home folder. The prefix
        // also matches a worker's own decode file, whose name adds its suffix before ".tmp".
        bool fromDecode = line.rfind((root_ / "home" / "mpegdecoded").string(), 0) == 0 &&
                          line.size() > ok.size() && line.compare(line.size() - ok.size(), ok.size(), ok) == 0;
        whole += fromInput || fromDecode ? 1 : 0;
      }
      EXPECT_EQ(1, whole) << name << "\n" << g_log.All();
      Bytes made = ReadBytes(OutFile((base + ".out.mp2").c_str()));
      EXPECT_FALSE(made.empty()) << name;
      // The first round, one conversion at a time, sets the reference outputs.
      if (atOnce == 1) {
        first[name] = made;
      } else {
        EXPECT_TRUE(made == first[name]) << name << " differs from the output made alone";
      }
      fs::remove(InFile(name.c_str()));
    }
    std::vector<std::string> status = g_status.Texts();
    ASSERT_FALSE(status.empty());
    EXPECT_EQ("Status: Idle", status.back());
  }
  // Back to the default number of conversions, so later tests convert one at a time.
  PutAudioSettings(AudioSettings{});
}

// A stop with several conversions running cuts every one of them short and
// keeps its mark; the next run converts what is left, each file once.
TEST_F(Watcher, StopWithConversionsAtOnceCutsEveryOneShortAndLosesNothing) {
  // With two or four conversions at once, a stop at the first encoding text cuts short every
  // running conversion. Each has its abort line, none fails, and the next pass converts the rest,
  // each file exactly once.
  RequireEncoder();
  Use(1, 3, "mp2");
  for (int atOnce : {2, 4}) {
    SCOPED_TRACE(atOnce);
    AudioSettings audio;
    audio.ConversionsAtOnce = atOnce;
    PutAudioSettings(audio);
    g_log.Clear();
    // More files than workers, e.g. five for two, so some wait in the pass when the stop comes.
    const int files = 2 * atOnce + 1;
    for (int i = 0; i < files; ++i) {
      std::string name = "long" + std::to_string(atOnce) + "_" + std::to_string(i) + ".wav";
      WriteBytes(InFile(name.c_str()), ToneWave(2, 44100, 2.0));
    }
    g_status.stopOnEncoding = true;
    PassSummary s = Pass();
    // At least the conversion that gave the encoding text is stopped.
    EXPECT_GE(s.stopped, 1) << g_log.All();
    EXPECT_EQ(s.stopped, g_log.Count("ABORT ")) << g_log.All();
    EXPECT_EQ(0, s.failed) << g_log.All();
    g_status.stopOnEncoding = false;
    ClearWatcherStop();
    PassSummary rest = Pass();
    // Converted in either pass, every file exactly once.
    EXPECT_EQ(files, s.converted + rest.converted) << g_log.All();
    EXPECT_EQ(files, g_log.Count("MPEG software encoded Ok")) << g_log.All();
    for (int i = 0; i < files; ++i) {
      std::string name = "long" + std::to_string(atOnce) + "_" + std::to_string(i);
      EXPECT_TRUE(fs::exists(OutFile((name + ".mp2").c_str()))) << name;
    }
    // No partial output of a stopped conversion may remain.
    for (const auto& entry : fs::directory_iterator(Out()))
      EXPECT_NE(0u, entry.path().filename().string().rfind(".lfpart", 0)) << entry.path();
  }
  PutAudioSettings(AudioSettings{});
}

// A context that tells when a watcher's pass begins (it reads the clock) and
// ends (it flushes the marks), and otherwise answers as the tests' context.
class NotingContext : public WatcherContext {
 public:
  // Every call is noted through note and then forwarded to the tests' global context. The expected
  // sequence below relies on each pass asking the clock once and flushing the marks once.
  explicit NotingContext(std::function<void(const char*)> note) : note_(std::move(note)) {}
  // Noted as the pass's beginning.
  long long Now() override {
    note_("begins");
    return g_context.Now();
  }
  bool IsMarked(const char* path) override { return g_context.IsMarked(path); }
  int ClearMarkAs(const char* path, const FileIdentity& taken) override {
    return g_context.ClearMarkAs(path, taken);
  }
  // Noted as the pass's end.
  int FlushMarks() override {
    note_("ends");
    return g_context.FlushMarks();
  }
  WriterState Writer(const char* path, int* error) override {
    return g_context.Writer(path, error);
  }

 private:
  std::function<void(const char*)> note_;
};

// Two watchers in one process take turns: the decode files are the
// process's and a pass empties them as it begins, so a pass of a second
// watcher asked for while the first converts waits for the first pass to end.
TEST_F(Watcher, TwoWatchersInOneProcessTakeTurns) {
  // Two watchers in one process. A pass of the second, begun while the first converts, must begin
  // only after the first pass ends, because the decode files belong to the process.
  RequireEncoder();
  Use(1, 3, "mp2");
  WriteBytes(InFile("long.wav"), ToneWave(2, 44100, 3.0));
  std::mutex lock;
  std::vector<std::string> events;
  // Each noter keeps its own name by value. Events are appended under a lock, as the second
  // watcher notes from another thread.
  auto noter = [&](const char* who) {
    return [&, who](const char* what) {
      std::lock_guard<std::mutex> guard(lock);
      events.push_back(std::string(who) + " " + what);
    };
  };
  NotingContext firstContext(noter("first"));
  NotingContext secondContext(noter("second"));
  InputWatcher first(&firstContext);
  InputWatcher second(&secondContext);
  PassSummary s;
  // New to this watcher, so the file waits.
  first.Pass(&s);  // new to this watcher: it waits
  EXPECT_EQ(1, s.waiting);
  // Long enough for any quiet time, so the next pass takes the file.
  LetTimePass(kInProgressFactor * 2.0);
  std::thread other;
  // At the first encoding text, the second watcher's pass is started on its own thread.
  g_status.onEncoding = [&] {
    other = std::thread([&] {
      PassSummary t;
      second.Pass(&t);
    });
  };
  first.Pass(&s);
  EXPECT_EQ(1, s.converted) << g_log.All();
  // Joinable only if the encoding text arrived and the second pass was started.
  ASSERT_TRUE(other.joinable());
  other.join();
  // The second watcher's beginning comes only after the first watcher's second end.
  std::vector<std::string> expected = {"first begins", "first ends", "first begins",
                                       "first ends", "second begins", "second ends"};
  EXPECT_EQ(expected, events);
}

// Run on its own thread converts a file written after it started, exactly once. The settings are
// put again and again meanwhile.
TEST_F(Watcher, RunsOnItsOwnThreadUntilStopped) {
  RequireEncoder();
  Use(1, 3, "mp2");
  std::thread worker([this] { watcher_->Run(); });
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

// The process owns "mpegdecoded.tmp" in its home folder. With that name's lock held by another,
// returning to that folder gives a name with the process id.
TEST_F(Watcher, SecondConverterTakesATemporaryFileOfItsOwn) {
  std::string shared = (root_ / "home" / "mpegdecoded.tmp").string();
  EXPECT_EQ(shared, TemporaryFilePath());

  // Moving home and asking for the path there lets go of the first home's name.
  SetHomeFolder((root_ / "out").string().c_str());  // let go of the first home
  TemporaryFilePath();
  FileLock other;  // another converter owns the name there
  // The lock taken here stands for another running converter holding the name.
  ASSERT_EQ(0, other.TryLock((root_ / "home" / "mpegdecoded.lock").string().c_str()));
  SetHomeFolder((root_ / "home").string().c_str());
  std::string own =
      (root_ / "home").string() + kSep + "mpegdecoded-" + std::to_string(CurrentProcessId()) + ".tmp";
  EXPECT_EQ(own, TemporaryFilePath());
}

// MakeOutputPath: the text after the name's last dot becomes the extension. A name without a dot,
// or an empty extension, keeps the name. A dot in the folder is not used. A trailing dot takes the
// extension after it.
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
  // "/out/long-name.mp2" needs 19 bytes with its terminator, so 12 bytes is too small and the call
  // gives false.
  char small[12];
  EXPECT_FALSE(MakeOutputPath(small, sizeof small, "/out", "long-name.wav", "mp2"));
}

}  // namespace

namespace {

// Partial output names start with ".lfpart-", the process id and a dash, then the output's name.
// They are shortened where the name limit or the path limit calls for it, and must still be
// recognised as partial names.
TEST(WatcherNames, PartialNamesStayWithinTheNameAndPathLimits) {
  const std::string pid = std::to_string(CurrentProcessId());
  struct Case {
    std::string folder;
    std::string name;
    bool shortened;
  } cases[] = {
      {"/out", "song.mp2", false},
      {"/out", std::string(200, 'a') + ".mp2", false},
      {"/out", std::string(240, 'a') + ".mp2", true},
      {"/out", std::string(251, 'a') + ".mp2", true},
      {"/" + std::string(150, 'f'), std::string(100, 'b') + ".mp2", true},  // the path's limit
      {"/out", std::string(120, 'a') + "\xc3\xa9" + std::string(120, 'a') + ".mp2", true},
  };
  for (const Case& c : cases) {
    std::string outPath = c.folder + kSep + c.name;
    char partial[kPathSize];
    ASSERT_TRUE(MakePartialOutputPath(partial, sizeof partial, outPath.c_str())) << c.name;
    std::string p = partial;
    ASSERT_EQ(0u, p.rfind(c.folder + kSep, 0)) << p;
    std::string name = p.substr(c.folder.size() + 1);
    EXPECT_TRUE(IsPartialOutputName(name.c_str())) << name;
    EXPECT_LE(name.size(), kMaxFileNameBytes) << name;
    EXPECT_LT(p.size(), kPathSize) << name;
    // Unshortened names are exactly ".lfpart-" + pid + "-" + the output's name.
    EXPECT_EQ(!c.shortened, name == ".lfpart-" + pid + "-" + c.name) << name;
    if (c.shortened) {
      // A shortened name may hold only bytes below 0x80, so no multi-byte character is left cut in
      // two.
      for (unsigned char ch : name) EXPECT_LT(ch, 0x80) << "no character cut in two: " << name;
    }
  }
  // Two long names that share their beginning get different partial files.
  char a[kPathSize], b[kPathSize];
  // Names differing only after the first 240 bytes must still give distinct partial names.
  ASSERT_TRUE(MakePartialOutputPath(a, sizeof a, ("/out/" + std::string(240, 'x') + "1.mp2").c_str()));
  ASSERT_TRUE(MakePartialOutputPath(b, sizeof b, ("/out/" + std::string(240, 'x') + "2.mp2").c_str()));
  EXPECT_STRNE(a, b);
  // No room at all for a partial file: refused.
  char small[24];
  // Even the shortest partial name does not fit this buffer, so the call gives false.
  EXPECT_FALSE(MakePartialOutputPath(small, sizeof small, "/a/long/folder/out.mp2"));
}

}  // namespace
