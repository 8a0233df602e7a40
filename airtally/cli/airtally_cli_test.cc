/*
 * Runs AirtallyCliMain in-process against a fresh temporary home folder that holds one day file,
 * and checks exit codes, the messages on out and err, the bytes of the reports and exports, and
 * what --save leaves in Orvo.cnf. Run prepends a program name, points both streams at temporary
 * files and drains them into out_ and err_, which each call overwrites. Period() supplies a logs
 * folder and a one-day period; most tests build on it and add outputs or options. One test on
 * non-Windows systems instead forks and execs the built airtally-cli under a file-size limit, so
 * that writes fail part way.
 */
#include "airtally/cli/airtally_cli.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "airtally/test_util.h"
#include "platform/file.h"
#include "platform/home.h"

namespace {

class AirtallyCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program looks for Orvo.cnf in this folder, so settings read or saved by a run stay
    // inside the test's own folder; TearDown undoes it by passing nullptr.
    SetHomeFolder(home_.Path().c_str());
    // The name 16072002.log matches the day 16/7/2002 that Period() asks for. The file holds one
    // song from 10:00 to 10:03 and one spot from 10:04:00 to 10:04:30, which later tests see as
    // 0:03:00, 180.000 and 30.000. Its lines end in CR LF.
    WriteFile(home_.Path("16072002.log"),
              "10:00:00.000   Song A (File a.mp3): Song started\r\n"
              "10:03:00.000   Song A: Song ended\r\n"
              "10:04:00.000   Spot X: Spot started\r\n"
              "10:04:30.000   Spot X: Spot ended\r\n");
  }
  void TearDown() override { SetHomeFolder(nullptr); }

  // Runs the program; keeps what it printed.
  int Run(std::vector<std::string> args) {
    // The program name takes argv[0], so the options start at argv[1], where AirtallyCliMain
    // begins reading.
    args.insert(args.begin(), "airtally-cli");
    // The pointers point into args, which lives until Run returns and so outlasts the call.
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    int code = AirtallyCliMain(static_cast<int>(argv.size()), argv.data(), out, err);
    // Both streams are read only after the call returns, so out_ and err_ hold exactly this run's
    // text.
    out_ = Drain(out);
    err_ = Drain(err);
    return code;
  }
  static std::string Drain(FILE* f) {
    std::string text;
    // The writer left the position at the end, so the stream is rewound before reading. It is then
    // read in 512-byte chunks until fread returns 0 and closed, so the FILE* must not be used
    // again.
    std::rewind(f);
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    return text;
  }
  std::vector<std::string> Period() {
    // The home folder is also the logs folder, holding the single day file; from and to are the
    // same day.
    return {"--logs", home_.Path(), "--from", "16/7/2002", "--to", "16/7/2002"};
  }

  TempFolder home_;
  std::string out_, err_;
};

TEST_F(AirtallyCliTest, WritesBothReportsAndLeavesTheSettingsAlone) {
  std::vector<std::string> args = Period();
  // The report names are given bare, then replaced by paths under the home folder, so that the
  // outputs land in the temporary folder and not in the working folder.
  for (const char* a : {"--spots", "spots.txt", "--songs", "songs.txt"}) args.push_back(a);
  for (std::string& a : args) {
    if (a == "spots.txt" || a == "songs.txt") a = home_.Path(a);
  }
  args.push_back("--only-top");
  args.push_back("--fields");
  args.push_back("file");
  EXPECT_EQ(Run(args), kCliOk) << err_;
  EXPECT_NE(out_.find("Spots report: " + home_.Path("spots.txt")), std::string::npos) << out_;
  EXPECT_NE(out_.find("Songs report: " + home_.Path("songs.txt")), std::string::npos) << out_;
  // With --only-top only the top list and the total are written. The song's line ranks it 1 and,
  // with --fields file, shows its text with the file name; the total runs from 10:00 to 10:03.
  EXPECT_EQ(ReadFile(home_.Path("songs.txt")),
            "\n\nTop 1\n\n  1      1      0\tSong A (File a.mp3)\n\n\nTotal songs time 0:03:00\n");
  EXPECT_NE(ReadFile(home_.Path("spots.txt")).find("Spot name: Spot X\n"), std::string::npos);
  // Without --save, a run that overrides settings creates no Orvo.cnf.
  EXPECT_FALSE(PathExists(home_.Path("Orvo.cnf").c_str()));
}

TEST_F(AirtallyCliTest, SaveKeepsTheRunsSettings) {
  std::vector<std::string> args = Period();
  // --top all is stored as 1000000, as the assertions below check. The keys are matched exactly as
  // the program writes them.
  for (const char* a : {"--top", "all", "--from-time", "8:00", "--save"}) args.push_back(a);
  EXPECT_EQ(Run(args), kCliOk) << err_;
  std::string config = ReadFile(home_.Path("Orvo.cnf"));
  EXPECT_NE(config.find("Airtally/Top=1000000\n"), std::string::npos) << config;
  EXPECT_NE(config.find("Airtaly/FromDate=44391\n"), std::string::npos) << config;
  EXPECT_NE(config.find("Airtaly/FromTime=481\n"), std::string::npos) << config;
  // The next run starts from the saved settings.
  EXPECT_EQ(Run({"--songs", home_.Path("songs.txt")}), kCliOk) << err_;
  EXPECT_NE(ReadFile(home_.Path("songs.txt")).find("Song A\n"), std::string::npos);
}

// A catalogue asked for that cannot be opened is named, and the run fails;
// the report is written all the same, without the fields.
TEST_F(AirtallyCliTest, MissingCatalogueIsNamedAndFailsTheRun) {
  std::vector<std::string> args = Period();
  std::string missing = home_.Path("missing");
  for (const std::string& a : {std::string("--songs"), home_.Path("songs.txt"),
                               std::string("--data-folder"), missing, std::string("--fields"),
                               std::string("music")}) {
    args.push_back(a);
  }
  // A catalogue that cannot be opened gives exit 1, not the exit 2 of refused input, even though
  // the report itself is written.
  EXPECT_EQ(Run(args), kCliReportFailed) << err_;
  // The catalogue path is joined with PathSeparator(), so the expected message matches on any
  // platform.
  std::string catalogue = missing + PathSeparator() + "Songs.db";
  EXPECT_NE(err_.find("songs catalogue \"" + catalogue + "\": File not found"),
            std::string::npos)
      << err_;
  EXPECT_NE(ReadFile(home_.Path("songs.txt")).find("Song A"), std::string::npos);
}

TEST_F(AirtallyCliTest, RefusedInputExitsWithTwo) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--from", "31/4/2002", "--to", "1/5/2002"}, "Start date: refused \"31/4/2002\""},
      {{"--from", "1/5/2002"}, "End date: refused \"\""},
      {{"--from", "1/5/2002", "--to", "2/5/2002", "--to-time", "25:00"},
       "End time: refused \"25:00\""},
      {{"--top", "500"}, "refused \"500\""},
      {{"--fields", "file,colour"}, "refused \"file,colour\""},
      {{"--bogus"}, "unknown option \"--bogus\""},
      {{"--songs"}, "--songs needs a value"},
      {{"--songs", std::string(300, 'x')}, "longer than 259 characters"},
      {{"--from", "1/5/2002", "--to", "2/5/2002", "--from-time", "6.30"},
       "Start time: refused \"6.30\""},
      {{"--from", "1/5/2002", "--to", "2/5/2002", "--to-time", "8:5"}, "End time: refused"},
      {{"--from", "1/5/2002", "--to", "2/5/2002", "--to-time", "8am"}, "End time: refused"},
  };
  // No case includes Period(), so anything not given comes from the settings, and the fresh home
  // has none. That is why "--from" alone is refused with an empty end date. The 300-character path
  // exceeds the 259-character limit named in the message.
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.args), kCliBadInput) << c.message;
    // The test uses find, not equality, so the message may carry a prefix or be followed by other
    // lines.
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
  }
}

TEST_F(AirtallyCliTest, UncreatableReportExitsWithOne) {
  std::vector<std::string> args = Period();
  args.push_back("--spots");
  // The folder "missing" does not exist, so this report cannot be created, while the songs report
  // beside it can.
  args.push_back(home_.Path("missing/spots.txt"));
  args.push_back("--songs");
  args.push_back(home_.Path("songs.txt"));
  EXPECT_EQ(Run(args), kCliReportFailed);
  // The message ends with the system's reason.
  const std::string message =
      "cannot create the Spots report \"" + home_.Path("missing/spots.txt") + "\": ";
  size_t at = err_.find(message);
  ASSERT_NE(at, std::string::npos) << err_;
#if !defined(_WIN32)
  // On POSIX the text after the colon must start with strerror(ENOENT), the reason given for a
  // missing folder.
  EXPECT_EQ(err_.compare(at + message.size(), std::strlen(std::strerror(ENOENT)),
                         std::strerror(ENOENT)),
            0)
      << err_;
#else
  // On Windows the reason's wording is not fixed; only more than 3 characters up to the newline
  // are required.
  EXPECT_GT(err_.find('\n', at) - (at + message.size()), 3u) << err_;
#endif
  // The songs report is still written.
  EXPECT_NE(out_.find("Songs report: "), std::string::npos) << out_;

  // A plays export beside a songs report that cannot be created is still
  // written whole from the same reading of the logs.
  args = Period();
  for (const std::string& a : {std::string("--songs"), home_.Path("missing/songs.txt"),
                               std::string("--plays-csv"), home_.Path("plays.csv")}) {
    args.push_back(a);
  }
  EXPECT_EQ(Run(args), kCliReportFailed);
  EXPECT_NE(err_.find("cannot create the Songs report \""), std::string::npos) << err_;
  EXPECT_NE(out_.find("Plays export: "), std::string::npos) << out_;
  EXPECT_NE(ReadFile(home_.Path("plays.csv")).find(",Song A (File a.mp3),"), std::string::npos);
}

#if !defined(_WIN32)
// Runs the airtally-cli program with the size of every file it writes held
// to limit bytes (writes past it fail with EFBIG), the home folder given, in
// the test's working folder; its stderr goes to errPath. Returns its exit code.
int RunProgramWithFileLimit(const std::vector<std::string>& args, const std::string& home,
                            rlim_t limit, const std::string& errPath) {
  // ORVO_TEST_BUILD_DIR names the build folder. Without it the program is looked for at ../..
  // relative to the working folder, which is airtally/cli when the tests run.
  const char* build = std::getenv("ORVO_TEST_BUILD_DIR");
  std::string program =
      std::string(build != nullptr ? build : "../..") + "/airtally/cli/airtally-cli";
  std::vector<const char*> argv{program.c_str()};
  for (const std::string& a : args) argv.push_back(a.c_str());
  // execv needs an argv that ends in a null pointer.
  argv.push_back(nullptr);
  pid_t child = fork();
  if (child == 0) {
    // The child's stderr goes to errPath. If that cannot be set up, the child exits with 126,
    // which is not kCliReportFailed, so the test fails rather than passing on a silent run.
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err < 0 || dup2(err, 2) < 0) _exit(126);
    // If /dev/null cannot be opened, stdout is left as it is.
    int devnull = open("/dev/null", O_WRONLY);  // stdout is not looked at
    if (devnull >= 0) dup2(devnull, 1);
    // The child is a separate program, so its home folder is passed through the environment
    // instead of SetHomeFolder.
    setenv("ORVO_HOME", home.c_str(), 1);
    // The disposition is set before execv on purpose: a signal set to be ignored stays ignored
    // across exec.
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
    // The soft and hard limits are equal, so the program cannot raise the cap. The limit also caps
    // errPath, so the messages must fit in 2000 bytes.
    struct rlimit cap = {limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &cap) != 0) _exit(126);
    // execv returns only on failure, hence exit 127.
    execv(program.c_str(), const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  int status = 0;
  // A failed fork, a failed wait or a death by signal all give -1, which no expected exit code
  // equals.
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A report or export that cannot be written whole (here: no file may grow
// past 2000 bytes) is an error: exit 1, the system's reason on stderr, and
// the previous file of each output as it was, with no temporary file left
// beside it.
TEST_F(AirtallyCliTest, OutputsThatCannotBeWrittenWholeKeepThePreviousFile) {
  // The outputs go to a separate folder, and stderr.txt to the home folder, so the listing at the
  // end sees only the three outputs.
  TempFolder run;
  const std::string previous = "the previous report\n";
  // Each output starts with known content, so the test can prove that a failed write leaves it
  // unchanged.
  for (const char* name : {"songs.txt", "spots.txt", "plays.csv"}) {
    WriteFile(run.Path(name), previous);
  }
  std::string errPath = home_.Path("stderr.txt");
  // All three expected failures rely on each output of the sample week with --spot-details growing
  // past 2000 bytes.
  int code = RunProgramWithFileLimit(
      {"--logs", "../../samples/logs", "--from", "15/7/2002", "--to", "21/7/2002", "--songs",
       run.Path("songs.txt"), "--spots", run.Path("spots.txt"), "--plays-csv",
       run.Path("plays.csv"), "--spot-details"},
      run.Path(), 2000, errPath);
  std::string err = ReadFile(errPath);
  EXPECT_EQ(code, kCliReportFailed) << err;
  const std::string reason = std::strerror(EFBIG);
  for (const char* what : {"Spots report", "Songs report", "plays export"}) {
    EXPECT_NE(err.find(std::string("cannot write the ") + what + " \""), std::string::npos)
        << what << "\n"
        << err;
  }
  // Only the songs report's line is checked for the full EFBIG reason at the end of the message.
  EXPECT_NE(err.find("songs.txt\": " + reason + "\n"), std::string::npos) << err;
  for (const char* name : {"songs.txt", "spots.txt", "plays.csv"}) {
    EXPECT_EQ(ReadFile(run.Path(name)), previous) << name;
  }
  std::vector<std::string> names;
  // Exactly the three output names may remain; any temporary file left beside them would appear in
  // this listing and fail the comparison.
  for (const auto& entry : std::filesystem::directory_iterator(run.Path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"plays.csv", "songs.txt", "spots.txt"}));
}
#endif

TEST_F(AirtallyCliTest, TimeTextsTakenAsHelpSays) {
  // Each accepted form of the start time must give exit 0 with the normal period.
  for (const char* time : {"8", "08:15", "8:15 PM", "8pm", "12PM"}) {
    std::vector<std::string> args = Period();
    args.push_back("--from-time");
    args.push_back(time);
    EXPECT_EQ(Run(args), kCliOk) << time << err_;
  }
}

// An output that would replace what the run reads or keeps (a day file of
// the logs folder, of the period or not; the catalogue and its backup; the
// settings and their backup) or another output of the run, however it is
// spelled, is refused before anything is written: exit 2, the field and the
// file it would replace named, every file's bytes as they were.
TEST_F(AirtallyCliTest, OutputsThatAreInputsAreRefused) {
  // The catalogue, its backup, the settings and a second day file outside the period are all
  // created, so each refusal has a real file to protect.
  std::filesystem::create_directory(home_.Path("data"));
  WriteFile(home_.Path("data/Songs.db"), "the catalogue's bytes");
  WriteFile(home_.Path("data/Songs.bak"), "the catalogue's backup");
  WriteFile(home_.Path("Orvo.cnf"), "Airtally/Top=1000\r\n");
  WriteFile(home_.Path("03032004.log"), "10:00:00.000   Orvo started\r\n");
  const std::vector<std::string> kept = {"16072002.log", "03032004.log", "data/Songs.db",
                                         "data/Songs.bak", "Orvo.cnf"};
  std::vector<std::string> before;
  for (const std::string& name : kept) before.push_back(ReadFile(home_.Path(name)));
  // The "/./" paths name the same files in another spelling, so a match must not depend on
  // comparing the texts.
  const std::string dot = home_.Path() + "/./";
  // The lambda gives the path of a name in the home folder.
  auto at = [this](const char* name) { return home_.Path(name); };
  // Each case: the outputs, then the message expected: the field refused, the
  // output as given (the later of two that clash) and what it would replace.
  struct Case {
    std::vector<std::string> outputs;
    std::string message;
  } cases[] = {
      {{"--songs", at("16072002.log")},
       "Output file for SONGS: refused \"" + at("16072002.log") +
           "\" (it would replace a day file \"" + at("16072002.log") + "\")"},
      {{"--spots", at("16072002.log")}, "Output file for SPOTS: refused \"" + at("16072002.log")},
      {{"--plays-csv", at("03032004.log")},
       "--plays-csv: refused \"" + at("03032004.log") + "\" (it would replace a day file \"" +
           at("03032004.log") + "\")"},
      {{"--songs", at("data/Songs.db")},
       "Output file for SONGS: refused \"" + at("data/Songs.db") +
           "\" (it would replace the catalogue \"" + home_.Path("data") + PathSeparator() +
           "Songs.db\")"},
      {{"--spots", dot + "data/Songs.db"},
       "Output file for SPOTS: refused \"" + dot + "data/Songs.db\" (it would replace the cat"},
      {{"--plays-csv", at("data/Songs.db")},
       "--plays-csv: refused \"" + at("data/Songs.db") + "\" (it would replace the catalogue"},
      {{"--spots-csv", at("data/Songs.bak")},
       "--spots-csv: refused \"" + at("data/Songs.bak") +
           "\" (it would replace the catalogue's backup"},
      {{"--songs", at("Orvo.cnf")},
       "Output file for SONGS: refused \"" + at("Orvo.cnf") +
           "\" (it would replace the settings file \"" + at("Orvo.cnf") + "\")"},
      {{"--spots", at("Orvo.cnf.bak")},
       "Output file for SPOTS: refused \"" + at("Orvo.cnf.bak") +
           "\" (it would replace the settings file's backup"},
      {{"--spots", at("r.txt"), "--songs", at("r.txt")},
       "Output file for SONGS: refused \"" + at("r.txt") + "\" (it would replace the spots report"},
      {{"--songs", at("out.csv"), "--plays-csv", dot + "out.csv"},
       "--plays-csv: refused \"" + dot + "out.csv\" (it would replace the songs report \"" +
           at("out.csv") + "\")"},
      {{"--songs", at("a.txt"), "--spots", dot + "a.txt"},
       "Output file for SONGS: refused \"" + at("a.txt") + "\" (it would replace the spots report"},
      {{"--plays-csv", at("a.csv"), "--spots-csv", dot + "a.csv"},
       "--plays-csv: refused \"" + at("a.csv") + "\" (it would replace the spots export"},
      {{"--songs", at("data")},
       "Output file for SONGS: refused \"" + at("data") + "\" (it is a folder or a device"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = Period();
    // Every case adds --data-folder and --fields music, so the catalogue and its backup are inputs
    // of the run.
    args.insert(args.end(), {"--data-folder", home_.Path("data"), "--fields", "music"});
    args.insert(args.end(), c.outputs.begin(), c.outputs.end());
    EXPECT_EQ(Run(args), kCliBadInput) << c.message;
    EXPECT_NE(err_.find(c.message), std::string::npos) << c.message << "\n" << err_;
    // An empty out_ shows that the refusal came before any report was written or announced.
    EXPECT_EQ(out_, "") << c.message;
    for (size_t i = 0; i < kept.size(); ++i) {
      // Every protected file must keep its bytes exactly, including Orvo.cnf, which is read but
      // must not be rewritten.
      EXPECT_EQ(ReadFile(home_.Path(kept[i])), before[i]) << kept[i] << " " << c.message;
    }
    // None of the refused outputs may be created, not even the backup name of the settings file.
    for (const char* name : {"r.txt", "out.csv", "a.txt", "a.csv", "Orvo.cnf.bak"}) {
      EXPECT_FALSE(PathExists(home_.Path(name).c_str())) << name;
    }
  }
}

TEST_F(AirtallyCliTest, EmptyPeriodsAreWarnedAbout) {
  struct Case {
    std::vector<std::string> args;
    const char* warning;  // nullptr: none
  } cases[] = {
      {{"--logs", home_.Path("nowhere"), "--from", "16/7/2002", "--to", "16/7/2002"},
       "warning: the logs folder \"%s\" does not exist"},
      {{"--logs", home_.Path(), "--from", "17/7/2002", "--to", "20/7/2002"},
       "warning: the logs folder \"%s\" holds no day file of the period 17/7/2002 to 20/7/2002"},
      {Period(), nullptr},
  };
  for (const Case& c : cases) {
    // These warnings still give exit 0; the run goes on and writes the report.
    std::vector<std::string> args = c.args;
    args.push_back("--songs");
    args.push_back(home_.Path("songs.txt"));
    EXPECT_EQ(Run(args), kCliOk) << err_;
    if (c.warning == nullptr) {
      // A period that has a day file must leave err completely empty.
      EXPECT_EQ(err_, "");
      continue;
    }
    char expected[1024];
    // args[1] is the logs folder given to the case; it fills the %s in the expected warning.
    std::snprintf(expected, sizeof expected, c.warning, args[1].c_str());
    EXPECT_NE(err_.find(expected), std::string::npos) << err_;
    EXPECT_TRUE(PathExists(home_.Path("songs.txt").c_str()));
  }
}

TEST_F(AirtallyCliTest, FailedSaveExitsWithOne) {
  // Orvo.cnf's temporary file cannot be created in a folder that is a file.
  SetHomeFolder(home_.Path("16072002.log").c_str());
  std::vector<std::string> args = Period();
  args.push_back("--save");
  // A failed save alone is enough to give exit 1.
  EXPECT_EQ(Run(args), kCliReportFailed);
  EXPECT_NE(err_.find("the settings could not be saved to Orvo.cnf: "), std::string::npos) << err_;
}

// A logs folder whose name holds UTF-8 letters with the bytes 0x8D and 0x8A
// (č, ъ) is saved and used again by the next run.
#if !defined(_WIN32)  // on Windows paths are in the ANSI code page
TEST_F(AirtallyCliTest, Utf8LogsFolderSavedAndUsedAgain) {
  // The folder name holds non-ASCII UTF-8 bytes; the day file is copied into it so that the run
  // has something to read.
  std::string logs = home_.Path("Zpr\xC3\xA1vy_\xC4\x8D\xD1\x8A");
  std::filesystem::create_directory(logs);
  std::filesystem::copy_file(home_.Path("16072002.log"), logs + "/16072002.log");
  ASSERT_EQ(Run({"--logs", logs, "--from", "16/7/2002", "--to", "16/7/2002", "--save"}), kCliOk)
      << err_;
  // The folder is stored in Orvo.cnf byte for byte, with no change of encoding.
  EXPECT_NE(ReadFile(home_.Path("Orvo.cnf")).find("Airtally/Logsdir=" + logs + "\n"),
            std::string::npos);
  EXPECT_EQ(Run({"--songs", home_.Path("songs.txt")}), kCliOk) << err_;
  // An empty err shows that the second run, which gives no --logs, found the saved folder and its
  // day file without any warning.
  EXPECT_EQ(err_, "");
  EXPECT_NE(ReadFile(home_.Path("songs.txt")).find("Song A\n"), std::string::npos);
}
#endif

TEST_F(AirtallyCliTest, ExportOptionsAreChecked) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--csv-delimiter", "|"}, "--csv-delimiter (\",\", \";\" or tab): refused \"|\""},
      {{"--csv-encoding", "latin1"}, "--csv-encoding (utf-8): refused \"latin1\""},
      {{"--csv-encoding", "utf-8", "--log-encoding", "no-such-code-page"},
       "--log-encoding (not known to the system): refused \"no-such-code-page\""},
      {{"--plays-csv", home_.Path("16072002.log")},
       "--plays-csv: refused \"%s\" (it would replace a day file"},
      {{"--songs", home_.Path("a.txt"), "--plays-csv", home_.Path("a.txt")},
       "--plays-csv: refused \"%s\" (it would replace the songs report"},
      {{"--plays-csv", home_.Path("a.csv"), "--spots-csv", home_.Path("a.csv")},
       "--plays-csv: refused \"%s\" (it would replace the spots export"},
      {{"--plays-csv"}, "--plays-csv needs a value"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = Period();
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(Run(args), kCliBadInput) << c.message;
    char expected[1024];
    // For messages without %s the extra argument to snprintf is not used; for the path cases it is
    // the last value, the path refused.
    std::snprintf(expected, sizeof expected, c.message, c.args.back().c_str());
    EXPECT_NE(err_.find(expected), std::string::npos) << err_;
    // a.csv must never be created, even when two exports name it.
    EXPECT_FALSE(PathExists(home_.Path("a.csv").c_str()));
  }
}

// The export paths are kept by --save like the report paths, and used again.
TEST_F(AirtallyCliTest, ExportsAreWrittenAndTheirPathsSaved) {
  std::vector<std::string> args = Period();
  for (const std::string& a : {std::string("--plays-csv"), home_.Path("plays.csv"),
                               std::string("--spots-csv"), home_.Path("spots.csv"),
                               std::string("--save")}) {
    args.push_back(a);
  }
  ASSERT_EQ(Run(args), kCliOk) << err_;
  EXPECT_NE(out_.find("Plays export: " + home_.Path("plays.csv")), std::string::npos) << out_;
  // The exports are binary on every system: CR LF as written.
  auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  // The header has a fixed order of columns. The row shows the duration 00:03:00.000 and 180.000
  // seconds for 10:00 to 10:03, the title Song A and the file a.mp3, and leaves the other columns
  // empty.
  EXPECT_EQ(bytes(home_.Path("plays.csv")),
            "Date,Start,Duration,Seconds,Text,Artist,Title,File,Compilation,Music,Lyrics,Type,"
            "Misc\r\n2002-07-16,10:00:00.000,00:03:00.000,180.000,Song A (File a.mp3),,Song A,"
            "a.mp3,,,,,\r\n");
  EXPECT_EQ(bytes(home_.Path("spots.csv")),
            "Date,Start,Duration,Seconds,Spot\r\n"
            "2002-07-16,10:04:00.000,00:00:30.000,30.000,Spot X\r\n");
  std::string config = ReadFile(home_.Path("Orvo.cnf"));
  EXPECT_NE(config.find("Airtally/PlaysCsv=" + home_.Path("plays.csv") + "\n"), std::string::npos);
  // spots.csv is removed, so its return after a run with no options proves that its saved path was
  // used.
  std::filesystem::remove(home_.Path("spots.csv"));
  ASSERT_EQ(Run({}), kCliOk) << err_;
  EXPECT_TRUE(PathExists(home_.Path("spots.csv").c_str()));
}

TEST_F(AirtallyCliTest, SampleWeekGivesBothReports) {
  // Tests run in airtally/cli; the sample week lies at the top of the tree.
  std::string spots = home_.Path("spots.txt"), songs = home_.Path("songs.txt");
  // The sample week at the top of the tree is read through the relative path ../../samples/logs.
  ASSERT_EQ(Run({"--logs", "../../samples/logs", "--from", "15/7/2002", "--to", "21/7/2002",
                 "--spots", spots, "--songs", songs, "--spot-details"}),
            kCliOk)
      << err_;
  std::string songsReport = ReadFile(songs), spotsReport = ReadFile(spots);
  // The report opens with the heading of the first day of the period.
  EXPECT_EQ(songsReport.find("15/7/2002\n\n"), 0u);
  // The sample week has no day file for 18/7, so that day gets no heading.
  EXPECT_EQ(songsReport.find("\n\n18/7/2002\n\n"), std::string::npos);  // no day file
  EXPECT_NE(songsReport.find("\n\n21/7/2002\n\n"), std::string::npos);
  EXPECT_NE(songsReport.find("*END NOT FOUND*"), std::string::npos);
  EXPECT_NE(songsReport.find("\n\nTop 100\n\n  1 "), std::string::npos);
  EXPECT_NE(spotsReport.find("\tEnd missed\n"), std::string::npos);
  EXPECT_NE(spotsReport.find("\n\nTotal spots time "), std::string::npos);
}

TEST_F(AirtallyCliTest, HelpNamesEveryOption) {
  // --help gives exit 0, and its text must name every option in the list below.
  EXPECT_EQ(Run({"--help"}), kCliOk);
  for (const char* option : {"--logs", "--spots", "--songs", "--from", "--to", "--from-time",
                             "--to-time", "--top", "--only-top", "--spot-details",
                             "--data-folder", "--fields", "--open", "--save"}) {
    EXPECT_NE(out_.find(option), std::string::npos) << option;
  }
}

}  // namespace
