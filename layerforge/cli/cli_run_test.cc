// layerforge-cli run as a program in a temporary folder: exit codes, the start
// and end lines, --save, marks kept across runs, and Ctrl-C.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "layerforge/cli/cli_test_support.h"

namespace fs = std::filesystem;

namespace {

using cli_test::Count;
using cli_test::ReadText;

// Fixture whose tests run the built program through the shell, each in its own folder, and read
// its exit code, standard output and standard error afterwards. The home folder under the root
// holds the settings and marks that a test carries from one run to the next.
class CliRun : public ::testing::Test {
 protected:
  void SetUp() override {
    cli_ = cli_test::BuiltCli();
    // GTEST_SKIP in SetUp skips the test body as well, so no test runs without the built program.
    if (cli_.empty()) GTEST_SKIP() << "layerforge-cli not built";
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The root is named after the test, so tests never share folders. FreshRoot empties it and
    // makes in, out and home.
    root_ = cli_test::FreshRoot(std::string("lfcli_") + info->name());
  }

  // Runs the program with ORVO_HOME set; returns its exit code, output in out_.
  int Run(const std::string& args) {
    fs::path out = root_ / "stdout.txt";
    fs::path code = root_ / "code.txt";
    // std::system returns a wait status rather than the plain exit code, so the code goes through
    // a file by echo $?. Standard output and standard error go to separate files so that tests can
    // check each on its own.
    std::string command = "ORVO_HOME='" + (root_ / "home").string() + "' '" + cli_.string() + "' " +
                          args + " > '" + out.string() + "' 2> '" +
                          (root_ / "stderr.txt").string() + "'; echo $? > '" + code.string() + "'";
    std::system(command.c_str());
    out_ = ReadText(out);
    err_ = ReadText(root_ / "stderr.txt");
    return std::atoi(ReadText(code).c_str());
  }

  // The folders, and a quiet time of one second so that --once does not wait
  // the default five for the files a test has just written.
  std::string Folders() const {
    return "--in '" + (root_ / "in").string() + "' --out '" + (root_ / "out").string() +
           "' --quiet-seconds 1";
  }

  void CopySample(const char* name) {
    // copy_file with default options throws if the name already exists in in, so each sample is
    // copied at most once per test.
    fs::copy_file(fs::path(SAMPLES) / name, root_ / "in" / name);
  }

  fs::path cli_, root_;
  std::string out_, err_;
};

TEST_F(CliRun, UsageErrorsAndHelp) {
  EXPECT_EQ(0, Run("--help"));
  EXPECT_NE(std::string::npos, out_.find("Usage: layerforge-cli"));
  // The home folder is still empty, so there are no saved folders to fall back on and the run is a
  // usage error with exit code 2.
  EXPECT_EQ(2, Run("--once"));  // no folders anywhere
  EXPECT_NE(std::string::npos, err_.find("set the input and output folders")) << err_;
  EXPECT_EQ(2, Run("--bitrate 100 " + Folders() + " --once"));
  EXPECT_EQ(2, Run("--in '" + (root_ / "missing").string() + "' --out /tmp --once"));
}

TEST_F(CliRun, OncePassSavesSettingsKeepsMarksAndReportsFailures) {
  CopySample("tone-mono-44k.wav");
  CopySample("tone-stereo-48k.wav");
  // The first run converts both samples with the chosen settings and, through --save, stores those
  // settings in Layerforge.cnf in the home folder.
  ASSERT_EQ(0, Run(Folders() + " --channels stereo --bitrate 128 --extension mp2 --save --once"))
      << err_;
  EXPECT_EQ(2, Count(out_, "MPEG software encoded Ok")) << out_;
  EXPECT_EQ(1, Count(out_, " started\n"));
  EXPECT_EQ(1, Count(out_, " terminated\n"));
  EXPECT_TRUE(fs::exists(root_ / "out" / "tone-mono-44k.mp2"));
  // The settings file keeps positions in lists, not the values given on the command line.
  std::string cnf = ReadText(root_ / "home" / "Layerforge.cnf");
  EXPECT_NE(std::string::npos, cnf.find("BitRateIndex=3")) << cnf;
  EXPECT_NE(std::string::npos, cnf.find("ChannelsIndex=1")) << cnf;

  // The saved settings and the marks carry over to the next run.
  ASSERT_EQ(0, Run("--once"));
  EXPECT_EQ(0, Count(out_, "encoded Ok")) << out_;

  // A .wav file that holds text gives exit code 1 and one report line. Although --delete is given,
  // the file stays in place.
  std::ofstream(root_ / "in" / "notes.wav") << "not audio";
  EXPECT_EQ(1, Run("--delete --quiet-seconds 1 --once"));
  EXPECT_EQ(1, Count(out_, "notes.wav: Unknown file format")) << out_;
  EXPECT_TRUE(fs::exists(root_ / "in" / "notes.wav"));
}

std::string Bytes(const fs::path& path) { return ReadText(path); }

// What the program must never replace or delete, run as a user runs it: the
// bytes of every file named in keep are the same after the run.
TEST_F(CliRun, OutputsNeverReplaceAnotherRecordingOrTheConvertersOwnFiles) {
  const fs::path in = root_ / "in", out = root_ / "out", home = root_ / "home";
  const fs::path sample = fs::path(SAMPLES) / "tone-mono-44k.wav";
  // Takes the first 44 bytes of the sample and sets the four-byte fields at offsets 4 and 40 to
  // zero. The result is a header alone, with zero sizes, for the case where the recording has not
  // begun.
  std::string header = Bytes(sample).substr(0, 44);
  for (int at : {4, 40}) header.replace(at, 4, std::string(4, '\0'));
  // Each case holds a name for failure messages, the files written before the run, the options
  // added after Folders(), the expected exit code, the line expected exactly once, and the files
  // whose bytes must not change.
  struct Case {
    const char* name;
    std::vector<std::pair<fs::path, std::string>> files;  // written before the run
    std::string args;
    int exitCode;
    const char* line;
    std::vector<fs::path> keep;
  } cases[] = {
      {"one folder: another input at the output name",
       {{in / "a.wav", Bytes(sample)}, {in / "a.mp2", "another recording"}},
       "--out '" + in.string() + "' --keep --extension mp2",
       1,
       "another input file of this folder, skipped",
       {in / "a.wav", in / "a.mp2"}},
      {"one folder: song.mp3's output named like the input song.wav",
       {{in / "song.wav", Bytes(sample)}, {in / "song.mp3", Bytes(sample)}},
       "--out '" + in.string() + "' --delete --extension wav",
       1,
       "another input file of this folder, skipped",
       {in / "song.wav"}},
      {"a header written, the recording not begun",
       {{in / "preroll.wav", header}},
       "--delete --extension mp2",
       1,
       "preroll.wav: Holds no audio, not converted",
       {in / "preroll.wav"}},
      {"the temporary file in the home folder",
       {{in / "mpegdecoded.wav", Bytes(sample)}, {home / "mpegdecoded.tmp", "in use"}},
       "--out '" + home.string() + "' --delete --extension tmp",
       1,
       "would replace a file of the converter's own",
       {in / "mpegdecoded.wav"}},
      {"the settings in the home folder",
       {{in / "Layerforge.wav", Bytes(sample)}},
       "--out '" + home.string() + "' --delete --extension cnf",
       1,
       "would replace a file of the converter's own",
       {in / "Layerforge.wav", home / "Layerforge.cnf"}},
  };
  // Each case starts from empty folders and a settings file that holds only the extension, so no
  // marks or outputs of an earlier case reach it.
  for (const Case& c : cases) {
    fs::remove_all(in);
    fs::remove_all(out);
    fs::remove_all(home);
    fs::create_directories(in);
    fs::create_directories(out);
    fs::create_directories(home);
    std::ofstream(home / "Layerforge.cnf") << "Extension=mp2\n";
    // The files are written in binary mode, so the header's zero bytes reach the file unchanged.
    for (const auto& [path, bytes] : c.files) std::ofstream(path, std::ios::binary) << bytes;
    std::vector<std::string> before;
    // The bytes are read before the run so that each kept file can be compared with itself
    // afterwards.
    for (const fs::path& k : c.keep) before.push_back(Bytes(k));
    // A case's options follow Folders(), so its --out names the output folder in place of out, as
    // in the "one folder" cases.
    EXPECT_EQ(c.exitCode, Run(Folders() + " " + c.args + " --once")) << c.name << "\n" << out_;
    EXPECT_EQ(1, Count(out_, c.line)) << c.name << "\n" << out_;
    for (size_t i = 0; i < c.keep.size(); ++i) {
      EXPECT_TRUE(fs::exists(c.keep[i])) << c.name << ": " << c.keep[i];
      EXPECT_EQ(before[i], Bytes(c.keep[i])) << c.name << ": " << c.keep[i];
    }
  }
}

// One converter that runs on: a second input whose output name the first took
// in an earlier pass, after the first was deleted.
TEST_F(CliRun, AnEarlierOutputOfAnotherInputIsKeptWhileTheConverterRuns) {
  fs::path log = root_ / "watch.txt";
  fs::path in = root_ / "in", out = root_ / "out";
  fs::path staged = root_ / "staged.wav";
  fs::copy_file(fs::path(SAMPLES) / "tone-stereo-44k.wav", staged);
  // Builds a shell loop that polls the log every 0.1 s until the text appears. It gives up after
  // 600 tries, about 60 seconds, so a converter that never prints the text cannot hang the test.
  auto waitFor = [&](const std::string& text) {
    return "i=0; until grep -q '" + text + "' '" + log.string() +
           "' || [ $i -ge 600 ]; do sleep 0.1; i=$((i+1)); done; ";
  };
  // One script runs the watcher in the background and steps it along. First take.wav arrives and
  // is converted and deleted, and its output is copied aside. Then take.wave arrives, whose output
  // would also be take.mp2. Once the watcher has reported on it, SIGINT ends the watcher.
  std::string command =
      "ORVO_HOME='" + (root_ / "home").string() + "' '" + cli_.string() + "' " + Folders() +
      " --delete --extension mp2 > '" + log.string() + "' 2>/dev/null & pid=$!; " +
      waitFor("started") + "cp '" + staged.string() + "' '" + (in / "take.wav").string() +
      "'; " + waitFor("take.wav deleted") + "cp '" + (out / "take.mp2").string() + "' '" +
      (root_ / "first.mp2").string() + "'; cp '" + (fs::path(SAMPLES) / "tone-mono-44k.wav").string() +
      "' '" + (in / "take.wave").string() + "'; " + waitFor("take.wave: Output") +
      "kill -INT $pid; wait $pid";
  std::system(command.c_str());
  std::string text = ReadText(log);
  // The second input is skipped with exactly this line. The output stays the first recording, and
  // --delete left take.wave in place.
  EXPECT_EQ(1, Count(text, "take.wave: Output " + (out / "take.mp2").string() + " was made from " +
                               (in / "take.wav").string() + ", whose original is gone: kept, skipped"))
      << text;
  EXPECT_EQ(ReadText(root_ / "first.mp2"), ReadText(out / "take.mp2")) << "the first recording";
  EXPECT_EQ(ReadText(fs::path(SAMPLES) / "tone-mono-44k.wav"), ReadText(in / "take.wave"));
}

// The same after a restart: the record in the home folder tells which input
// made the output, so a later run keeps it too.
TEST_F(CliRun, AnEarlierOutputOfAnotherInputIsKeptAfterARestart) {
  const fs::path in = root_ / "in", out = root_ / "out";
  fs::copy_file(fs::path(SAMPLES) / "tone-stereo-44k.wav", in / "take.wav");
  // The take.wav converted and deleted here leaves only the record in the home folder to tie
  // take.mp2 to it.
  ASSERT_EQ(0, Run(Folders() + " --extension mp2 --delete --once")) << out_ << err_;
  ASSERT_FALSE(fs::exists(in / "take.wav")) << out_;
  std::string first = ReadText(out / "take.mp2");
  ASSERT_FALSE(first.empty());

  fs::copy_file(fs::path(SAMPLES) / "tone-mono-44k.wav", in / "take.wave");
  // The exit code of this run is not checked; only the skip line and the unchanged files are.
  Run(Folders() + " --extension mp2 --delete --once");
  EXPECT_EQ(1, Count(out_, "take.wave: Output " + (out / "take.mp2").string() + " was made from " +
                               (in / "take.wav").string() + ", whose original is gone: kept, skipped"))
      << out_;
  EXPECT_EQ(first, ReadText(out / "take.mp2")) << "the first recording";
  EXPECT_EQ(ReadText(fs::path(SAMPLES) / "tone-mono-44k.wav"), ReadText(in / "take.wave"));

  // The hourly recording of one name still replaces its own output.
  fs::remove(in / "take.wave");
  fs::copy_file(fs::path(SAMPLES) / "tone-mono-44k.wav", in / "take.wav");
  ASSERT_EQ(0, Run(Folders() + " --extension mp2 --delete --once")) << out_ << err_;
  // The mono input now replaces the stereo output, and its input is deleted.
  EXPECT_NE(first, ReadText(out / "take.mp2"));
  EXPECT_FALSE(fs::exists(in / "take.wav"));
}

TEST_F(CliRun, ANameNearTheLimitIsConverted) {
  // A short folder, so that the name fits the 259 characters of a path.
  fs::path in = fs::temp_directory_path() / ("lfc" + std::to_string(std::random_device{}() % 100000));
  fs::path out = in / "o";
  fs::remove_all(in);
  fs::create_directories(out);
  // 236 n's plus .wav make a 240-character name. Under /tmp, the prefix /tmp/lfcNNNNN/ adds 14
  // characters for 254 in all, and the output under /tmp/lfcNNNNN/o/ reaches 256; both stay under
  // 259.
  std::string name = std::string(240 - 4, 'n') + ".wav";
  fs::copy_file(fs::path(SAMPLES) / "tone-mono-44k.wav", in / name);
  EXPECT_EQ(0, Run("--in '" + in.string() + "' --out '" + out.string() +
                   "' --quiet-seconds 1 --delete --extension mp2 --once"))
      << out_;
  EXPECT_EQ(1, Count(out_, "encoded Ok")) << out_;
  // Only the last three letters change, wav to mp2, so the output name is as long as the input
  // name.
  EXPECT_TRUE(fs::exists(out / (name.substr(0, name.size() - 3) + "mp2")));
  EXPECT_FALSE(fs::exists(in / name));
  fs::remove_all(in);
}

TEST_F(CliRun, SubcommandsWorkOnSingleFiles) {
  CopySample("tone-stereo-44k.wav");
  std::string wave = (root_ / "in" / "tone-stereo-44k.wav").string();
  std::string mp2 = (root_ / "out" / "one.mp2").string();
  // probe reports the channels and rate it reads, and the processing chain that the options on its
  // command line choose.
  ASSERT_EQ(0, Run("probe '" + wave + "'"));
  EXPECT_NE(std::string::npos, out_.find("channels: 2")) << out_;
  EXPECT_NE(std::string::npos, out_.find("frequency: 44100")) << out_;
  EXPECT_NE(std::string::npos, out_.find("processing: 16-bit path; standard profile\n")) << out_;
  // These options choose the float pipeline, and the line names each step in order. The true peak
  // of -1.0 dBTP appears although no --true-peak was given.
  ASSERT_EQ(0, Run("--sample-rate 48000 --normalize -18 --channels mono probe '" + wave + "'"));
  EXPECT_NE(std::string::npos,
            out_.find("processing: float pipeline: 16-bit integer samples, stereo mixed to mono, "
                      "normalised to -18.0 LUFS (true peak at most -1.0 dBTP), resampled from "
                      "44100 to 48000 Hz, 16 bits with dither; standard profile\n"))
      << out_;
  ASSERT_EQ(0, Run("--profile broadcast --original on probe '" + wave + "'"));
  EXPECT_NE(std::string::npos,
            out_.find("processing: 16-bit path; broadcast profile (copyright off, original on)\n"))
      << out_;
  // The 96 kbit/s mono conversion is probed back to confirm that the settings reached the output.
  ASSERT_EQ(0, Run("--channels mono --bitrate 96 convert '" + wave + "' '" + mp2 + "'"))
      << out_ << err_;
  ASSERT_EQ(0, Run("probe '" + mp2 + "'"));
  EXPECT_NE(std::string::npos, out_.find("channels: 1")) << out_;
  EXPECT_NE(std::string::npos, out_.find("bitrate: 96")) << out_;
  std::string back = (root_ / "back.wav").string();
  ASSERT_EQ(0, Run("decode '" + mp2 + "' '" + back + "'")) << out_ << err_;
  EXPECT_NE(std::string::npos, out_.find("MPEG decoded ok")) << out_;
  // A WAV file is not MPEG, so decode fails with 1, a failure of the file rather than of usage.
  EXPECT_EQ(1, Run("decode '" + wave + "' '" + back + "'"));   // not MPEG
  // Decoding a file over itself, by its own or another spelling, is refused.
  std::string mp2Bytes = ReadText(mp2);
  // The same path spelled with a "." folder, so the refusal has to compare paths, not their text.
  std::string mp2Again = (root_ / "out" / "." / "one.mp2").string();
  for (const std::string& same : {mp2, mp2Again}) {
    EXPECT_EQ(2, Run("decode '" + mp2 + "' '" + same + "'"));
    EXPECT_NE(std::string::npos, err_.find("is the input")) << err_;
    EXPECT_EQ(ReadText(mp2), mp2Bytes);
  }
  // convert onto its own input ends with 1, not the 2 that decode gives above. The size check that
  // follows shows the input was not truncated.
  EXPECT_EQ(1, Run("convert '" + wave + "' '" + wave + "'"));  // would overwrite its input
  EXPECT_TRUE(fs::file_size(wave) > 300000);
}

// The saved bitrate is a position in the list: one of --bitrate and --channels
// without the other is answered with the bitrate and channels that follow.
TEST_F(CliRun, SaysWhichBitrateFollowsFromTheSavedSetting) {
  CopySample("tone-stereo-44k.wav");
  std::string probe = " probe '" + (root_ / "in" / "tone-stereo-44k.wav").string() + "'";
  struct Case {
    const char* options;
    const char* said;  // nullptr: nothing said
  } cases[] = {
      {"--channels mono --bitrate 96 --save", nullptr},
      {"--channels stereo",
       "--channels with the saved bitrate setting gives 192 kbit/s stereo (saved: 96 kbit/s "
       "mono); --bitrate chooses another"},
      {"--bitrate 192", "--bitrate with the saved channels setting gives 192 kbit/s mono"},
      {"--channels mono", nullptr},
  };
  // The cases run in order and only the first one saves, so each later case is judged against the
  // saved 96 kbit/s mono. Stereo at that saved position gives 192 kbit/s, and 192 with the saved
  // mono is reported as such. Mono alone matches the saved channels and prints nothing.
  for (const Case& c : cases) {
    ASSERT_EQ(0, Run(std::string(c.options) + probe)) << c.options << err_;
    if (c.said) {
      EXPECT_NE(std::string::npos, err_.find(c.said)) << c.options << ": " << err_;
    } else {
      // When the options agree with the saved setting, standard error stays completely empty.
      EXPECT_EQ("", err_) << c.options;
    }
  }
}

TEST_F(CliRun, InterruptEndsTheWatcherWithTheEndLine) {
  fs::path out = root_ / "watch.txt";
  // Start watching, wait (generously) for the start line, then Ctrl-C.
  std::string command = "ORVO_HOME='" + (root_ / "home").string() + "' '" + cli_.string() + "' " +
                        Folders() + " > '" + out.string() +
                        "' 2>/dev/null & pid=$!; i=0; "
                        "until grep -q started '" +
                        out.string() +
                        "' || [ $i -ge 600 ]; do sleep 0.1; i=$((i+1)); done; "
                        "kill -INT $pid; wait $pid; echo $? > '" +
                        (root_ / "code.txt").string() + "'";
  // The script waits up to 60 seconds for the start line and sends SIGINT even if the line never
  // came. It stores the exit code that wait reports for the watcher.
  std::system(command.c_str());
  // Exit code 0 means the interrupt ends the watcher as a normal finish, not as a failure.
  EXPECT_EQ(0, std::atoi(ReadText(root_ / "code.txt").c_str()));
  std::string text = ReadText(out);
  // The end line is printed exactly once on the way out.
  EXPECT_EQ(1, Count(text, " terminated\n")) << text;
}

}  // namespace

namespace {

// The audio options on a single conversion: the output resampled, in the
// broadcast profile, normalised; the loudness logged and recorded; --save
// keeps the choices in Layerforge.cnf.
TEST_F(CliRun, ConvertTakesTheAudioOptionsAndSavesThem) {
  CopySample("tone-mono-44k.wav");
  std::string in = (root_ / "in" / "tone-mono-44k.wav").string();
  std::string out = (root_ / "out" / "tone.mp2").string();
  ASSERT_EQ(0, Run("--normalize -20 --true-peak -2 --sample-rate 48000 --profile broadcast "
                   "--copyright on --save convert '" + in + "' '" + out + "'"))
      << err_ << out_;
  EXPECT_EQ(1, Count(out_, "MPEG software encoded Ok")) << out_;
  // This check and the next two look for the loudness line logged for the input, with its LUFS,
  // LRA and gain.
  EXPECT_EQ(1, Count(out_, in + ": ")) << out_;
  EXPECT_EQ(1, Count(out_, " LUFS, LRA ")) << out_;
  EXPECT_EQ(1, Count(out_, ", gain ")) << out_;
  std::string mpeg = ReadText(out);
  ASSERT_GT(mpeg.size(), 4u);
  EXPECT_EQ(0x04, static_cast<uint8_t>(mpeg[2]) & 0x0C) << "48 kHz";
  EXPECT_EQ(0x00, static_cast<uint8_t>(mpeg[1]) & 0x01) << "CRC";
  EXPECT_EQ(0x08, static_cast<uint8_t>(mpeg[3]) & 0x0C) << "copyright on, original off";
  std::string record = ReadText(root_ / "home" / "Layerforge-loudness.csv");
  // The record must start with its header line at position 0 and hold exactly one row for this
  // input and output.
  EXPECT_EQ(0u, record.find("time,input,output,LUFS,LRA,dBTP,gain\n")) << record;
  EXPECT_EQ(1, Count(record, "," + in + "," + out + ",")) << record;
  std::string cnf = ReadText(root_ / "home" / "Layerforge.cnf");
  // Each option given with --save must appear in the settings file; the profile and the two bits
  // are stored as numbers.
  for (const char* line : {"Normalize=1", "NormalizeLufs=-20", "TruePeakCeiling=-2",
                           "OutputSampleRate=48000", "EncoderProfile=1", "CopyrightBit=1",
                           "OriginalBit=0"}) {
    EXPECT_NE(std::string::npos, cnf.find(line)) << line << "\n" << cnf;
  }
}

}  // namespace
