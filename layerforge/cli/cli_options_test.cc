/*
 * Tests the command-line parser and the two override functions. It covers argument lists read into
 * CliOptions, refusals and the wording of their reasons, the bitrate lookup by channel choice, and
 * which settings fields the overrides replace. The Parse helper puts a program name in front,
 * because ParseCliArguments skips the first argument. It also copies the error buffer into a
 * string, so each case can search it for its reason. Several tests reuse one CliOptions across
 * calls, which depends on ParseCliArguments resetting it.
 */
#include "layerforge/cli/cli_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The vector is taken by value, so adding the program name does not change the caller's list.
int Parse(std::vector<const char*> args, CliOptions* o, std::string* error) {
  args.insert(args.begin(), "layerforge-cli");
  char buffer[400];
  int r = ParseCliArguments(static_cast<int>(args.size()), args.data(), o, buffer, sizeof buffer);
  *error = buffer;
  return r;
}

TEST(CliOptions, CommandsAndOptionsParse) {
  CliOptions o;
  std::string error;
  // One watching run with every plain option; the channel word "joint" must come back as index 3.
  ASSERT_EQ(0, Parse({"--in", "/a", "--out", "/b", "--bitrate", "128", "--channels", "joint",
                      "--delete", "--extension", ".mp2", "--once", "--save", "--quiet-seconds", "12"},
                     &o, &error))
      << error;
  EXPECT_EQ(CliCommand::kWatch, o.command);
  EXPECT_STREQ("/a", o.inDir);
  EXPECT_STREQ("/b", o.outDir);
  EXPECT_EQ(128, o.bitrateKbps);
  EXPECT_EQ(3, o.channelsIndex);
  EXPECT_EQ(1, o.deleteAfter);
  EXPECT_STREQ("mp2", o.extension);  // a leading dot is dropped
  EXPECT_TRUE(o.once);
  EXPECT_TRUE(o.save);
  EXPECT_EQ(12, o.quietSeconds);

  // The same CliOptions is reused: channelsIndex changes from 3 to 0 and the command from watching
  // to convert.
  ASSERT_EQ(0, Parse({"--channels", "mono", "convert", "in.wav", "out.mp2"}, &o, &error));
  EXPECT_EQ(CliCommand::kConvert, o.command);
  EXPECT_STREQ("in.wav", o.args[0]);
  EXPECT_STREQ("out.mp2", o.args[1]);
  EXPECT_EQ(0, o.channelsIndex);

  ASSERT_EQ(0, Parse({"probe", "x.mp3"}, &o, &error));
  EXPECT_EQ(CliCommand::kProbe, o.command);
  ASSERT_EQ(0, Parse({"decode", "x.mp3", "x.wav"}, &o, &error));
  EXPECT_EQ(CliCommand::kDecode, o.command);
  // --help wins even after a valid option, and returns 0 with no error.
  ASSERT_EQ(0, Parse({"--in", "/a", "--help"}, &o, &error));
  EXPECT_EQ(CliCommand::kHelp, o.command);
}

// Each case must fail with -1 and an error that contains its reason text, so a change in a
// message's wording shows up here.
TEST(CliOptions, WrongUsageIsRefusedWithAReason) {
  struct Case {
    std::vector<const char*> args;
    const char* reason;
  } cases[] = {
      {{"--bitrate"}, "wants a value"},
      {{"--bitrate", "fast"}, "number of kbps"},
      {{"--channels", "surround"}, "mono, stereo or joint"},
      {{"--frobnicate"}, "unknown option"},
      {{"--quiet-seconds", "0"}, "1 to 3600 seconds"},
      {{"--quiet-seconds", "5s"}, "1 to 3600 seconds"},
      {{"encode", "a"}, "unknown command"},
      {{"probe"}, "wants 1 file"},
      {{"convert", "a"}, "wants 2 files"},
      {{"convert", "a", "b", "--once"}, "--once"},
  };
  for (const Case& c : cases) {
    CliOptions o;
    std::string error;
    EXPECT_EQ(-1, Parse(c.args, &o, &error)) << c.args[0];
    EXPECT_NE(std::string::npos, error.find(c.reason)) << c.args[0] << ": " << error;
  }
}

// storedChannels is used when channelsOption is -1. Mono 32 finds index 0, the half of the first
// entry. Mono tops out at 192, so 384 is refused for mono but found at index 9 for joint.
TEST(CliOptions, OverridesMapTheBitrateByChannelChoice) {
  struct Case {
    const char* name;
    int channelsOption;  // -1 keeps the stored choice
    int8_t storedChannels;
    int kbps;
    int index;  // -1: refused
  } cases[] = {
      {"stereo 128", 1, 0, 128, 3},
      {"mono 128", 0, 1, 128, 7},
      {"mono stored, 32", -1, 0, 32, 0},
      {"joint 384", 3, 0, 384, 9},
      {"mono 384 is not offered", 0, 0, 384, -1},
      {"stereo 100 is not offered", 1, 0, 100, -1},
  };
  for (const Case& c : cases) {
    CliOptions o;
    o.channelsIndex = c.channelsOption;
    o.bitrateKbps = c.kbps;
    ConverterSettings s;
    s.ChannelsIndex = c.storedChannels;
    char error[200];
    int r = ApplyCliOverrides(o, &s, error, sizeof error);
    if (c.index < 0) {
      EXPECT_EQ(-1, r) << c.name;
    } else {
      ASSERT_EQ(0, r) << c.name << ": " << error;
      EXPECT_EQ(c.index, s.BitRateIndex) << c.name;
    }
  }
}

// Only the given fields change. An empty extension is not null, so it replaces the stored "mp2",
// while InDir and DeleteAfterConversion keep their stored values.
TEST(CliOptions, OverridesReplaceOnlyWhatIsGiven) {
  ConverterSettings s;
  std::snprintf(s.InDir, sizeof s.InDir, "/stored/in");
  std::snprintf(s.Extension, sizeof s.Extension, "mp2");
  s.DeleteAfterConversion = 1;
  CliOptions o;
  o.outDir = "/new/out";
  o.extension = "";
  char error[200];
  ASSERT_EQ(0, ApplyCliOverrides(o, &s, error, sizeof error));
  EXPECT_STREQ("/stored/in", s.InDir);
  EXPECT_STREQ("/new/out", s.OutDir);
  EXPECT_STREQ("", s.Extension);
  EXPECT_EQ(1, s.DeleteAfterConversion);

  // 300 characters is past the setting's text size, so the same call now fails.
  std::string longFolder(300, 'x');
  o.inDir = longFolder.c_str();
  EXPECT_EQ(-1, ApplyCliOverrides(o, &s, error, sizeof error));
}

}  // namespace

namespace {

// Each row parses its arguments and applies them to default AudioSettings. The empty row shows the
// defaults: no normalising, rate 0 (as the input), standard profile, both bits off, one conversion
// at once. A subcommand or --once in the list does not stop the audio options from being read.
TEST(CliOptions, AudioOptionsFromTable) {
  struct Case {
    std::vector<const char*> args;
    bool normalize;
    double lufs, ceiling;
    int rate;
    EncoderProfile profile;
    bool copyright = false, original = false;
    int jobs = 1;
  } cases[] = {
      {{}, false, kDefaultTargetLufs, kDefaultTruePeakCeiling, 0, EncoderProfile::kStandard},
      {{"--normalize", "-16"}, true, -16, -1, 0, EncoderProfile::kStandard},
      {{"--normalize", "-23.5", "--true-peak", "-2"}, true, -23.5, -2, 0, EncoderProfile::kStandard},
      {{"--sample-rate", "48000", "--profile", "broadcast"}, false, -23, -1, 48000,
       EncoderProfile::kBroadcast},
      {{"--sample-rate", "32000", "probe", "x.wav"}, false, -23, -1, 32000, EncoderProfile::kStandard},
      {{"--normalize", "-18", "convert", "a.wav", "b.mp2"}, true, -18, -1, 0, EncoderProfile::kStandard},
      {{"--profile", "broadcast", "--copyright", "on", "--original", "on"}, false, -23, -1, 0,
       EncoderProfile::kBroadcast, true, true},
      {{"--original", "on", "--copyright", "off"}, false, -23, -1, 0, EncoderProfile::kStandard,
       false, true},
      {{"--jobs", "2"}, false, -23, -1, 0, EncoderProfile::kStandard, false, false, 2},
      {{"--jobs", "8", "--once"}, false, -23, -1, 0, EncoderProfile::kStandard, false, false, 8},
  };
  for (const Case& c : cases) {
    CliOptions o;
    std::string error;
    ASSERT_EQ(0, Parse(c.args, &o, &error)) << error;
    AudioSettings a;
    ApplyCliAudioOverrides(o, &a);
    std::string name = c.args.empty() ? "none" : c.args[0];
    EXPECT_EQ(a.Normalize, c.normalize) << name;
    EXPECT_DOUBLE_EQ(a.TargetLufs, c.lufs) << name;
    EXPECT_DOUBLE_EQ(a.TruePeakCeiling, c.ceiling) << name;
    EXPECT_EQ(a.OutputSampleRate, c.rate) << name;
    EXPECT_EQ(a.Profile, c.profile) << name;
    EXPECT_EQ(a.CopyrightBit, c.copyright) << name;
    EXPECT_EQ(a.OriginalBit, c.original) << name;
    EXPECT_EQ(a.ConversionsAtOnce, c.jobs) << name;
  }
  // The "off" and "input" words undo a saved choice.
  AudioSettings saved;
  saved.Normalize = true;
  saved.TargetLufs = -16;
  saved.OutputSampleRate = 44100;
  saved.Profile = EncoderProfile::kBroadcast;
  saved.CopyrightBit = true;
  saved.OriginalBit = true;
  CliOptions o;
  std::string error;
  ASSERT_EQ(0, Parse({"--normalize", "off", "--sample-rate", "input", "--profile", "standard",
                      "--copyright", "off"}, &o, &error));
  ApplyCliAudioOverrides(o, &saved);
  EXPECT_FALSE(saved.CopyrightBit);
  EXPECT_TRUE(saved.OriginalBit);  // not named: as saved
  EXPECT_FALSE(saved.Normalize);
  EXPECT_DOUBLE_EQ(saved.TargetLufs, -16);  // the target stays for the next time
  EXPECT_EQ(saved.OutputSampleRate, 0);
  EXPECT_EQ(saved.Profile, EncoderProfile::kStandard);
}

// Out of range, not a number, an unknown word, a unit suffix, or a missing value: each must return
// -1 with a message that is not empty.
TEST(CliOptions, BadAudioValuesAreRefused) {
  const std::vector<const char*> bad[] = {
      {"--normalize", "-4"},       {"--normalize", "-71"},     {"--normalize", "loud"},
      {"--normalize", "-23dB"},    {"--true-peak", "1"},       {"--true-peak", "-10"},
      {"--sample-rate", "96000"},  {"--sample-rate", "48k"},   {"--profile", "radio"},
      {"--normalize"},             {"--copyright", "1"},       {"--original", "yes"},
      {"--original"},              {"--jobs", "0"},            {"--jobs", "9"},
      {"--jobs", "two"},
  };
  for (const std::vector<const char*>& args : bad) {
    CliOptions o;
    std::string error;
    EXPECT_EQ(-1, Parse(args, &o, &error)) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
