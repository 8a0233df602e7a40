/*
 * Tests the audio dialog's logic, and its level parser and formatter, against fake controls with
 * no window. The fixture points the home folder at a temporary folder holding no Layerforge.cnf or
 * backup, and resets the in-memory AudioSettings to defaults, so every test starts from the
 * defaults and can tell whether OK wrote the file. Each test drives the dialog as a front end
 * would. AudioDialogInit fills the fake controls, the test edits their text and checked states,
 * and then it sends AudioDialogCommand with kIdOk, kIdCancel or another id. Results are read back
 * through GetAudioSettings, through LoadSettings, and through a second Init on fresh controls.
 */
#include "layerforge/audio_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "layerforge/dialog_layout.h"
#include "layerforge/fake_dialog_controls.h"
#include "layerforge/settings.h"
#include "platform/file.h"
#include "platform/home.h"

namespace {

class AudioDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // One fixed folder under the test framework's temporary folder, shared by every test of the
    // fixture; SetUp empties it of settings files rather than making a new folder each time.
    home_ = std::string(::testing::TempDir()) + "/audio_dialog_home";
    MakeFolder(home_.c_str());
    // Both the settings file and its backup are removed, so that no earlier test or run can supply
    // values and the file-exists checks see only what this test's OK wrote.
    DeletePath((home_ + "/Layerforge.cnf").c_str());
    DeletePath((home_ + "/Layerforge.cnf.bak").c_str());
    SetHomeFolder(home_.c_str());
    // The home folder is switched before the defaults are published, so nothing of another home's
    // settings is in memory when the test begins.
    PutAudioSettings(AudioSettings{});
  }
  void TearDown() override {
    // Undoes SetUp: defaults go back into memory, then the home folder override is cleared with
    // null so later tests do not keep this temporary folder.
    PutAudioSettings(AudioSettings{});
    SetHomeFolder(nullptr);
  }
  std::string home_;
};

// The table uses the target-loudness range. Both ends are inclusive (-70 and -5 pass, -70.1 and
// -4.9 fail), a comma stands for the decimal point ("-16,0" is -16), and units, inner blanks,
// doubled signs, exponents, inf, nan and a second point are refused. The zero-padded -23 is
// refused only for its length.
TEST(ParseLevel, AcceptsPlainDecimalsInRangeOnly) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"-23", true, -23},     {" -18.5 ", true, -18.5}, {"-16,0", true, -16},
      {"-70", true, -70},     {"-5", true, -5},         {"-5.0", true, -5},
      {"-4.9", false, 0},     {"-70.1", false, 0},      {"0", false, 0},
      {"", false, 0},         {"  ", false, 0},         {"-", false, 0},
      {"abc", false, 0},      {"-23dB", false, 0},      {"-2 3", false, 0},
      {"--23", false, 0},     {"+-23", false, 0},       {"-1e1", false, 0},
      {"-inf", false, 0},     {"nan", false, 0},        {"-23.5.1", false, 0},
      {"-000000000000000000000000000000023", false, 0},  // longer than any level
  };
  for (const Case& c : cases) {
    // Preset to a value no case expects, so a passing case proves that ParseLevel wrote the
    // result.
    double value = 99;
    EXPECT_EQ(c.ok, ParseLevel(c.text, kMinTargetLufs, kMaxTargetLufs, &value)) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(c.value, value) << c.text;
    }
  }
  double value = 99;
  // In the true-peak range 0 is the upper bound and is accepted, with or without a plus sign; 0.1
  // is just past it.
  EXPECT_TRUE(ParseLevel("0", kMinTruePeakCeiling, kMaxTruePeakCeiling, &value));
  EXPECT_EQ(0.0, value);
  EXPECT_TRUE(ParseLevel("+0", kMinTruePeakCeiling, kMaxTruePeakCeiling, &value));
  EXPECT_FALSE(ParseLevel("0.1", kMinTruePeakCeiling, kMaxTruePeakCeiling, &value));
}

// FormatLevel rounds to a tenth and drops a trailing ".0". For example, -0.04 rounds to zero and
// prints "0" with no minus sign, and -9.96 rounds up to "-10".
TEST(FormatLevel, TenthsWithoutATrailingZero) {
  const std::pair<double, const char*> cases[] = {
      {-23, "-23"}, {-18.5, "-18.5"}, {-1, "-1"}, {0, "0"}, {-0.04, "0"}, {-9.96, "-10"}};
  for (const auto& [value, expected] : cases) {
    char text[16];
    FormatLevel(value, text, sizeof text);
    EXPECT_STREQ(expected, text) << value;
  }
}

TEST_F(AudioDialog, ShowsTheDefaultsAtFirst) {
  FakeDialogControls c;
  AudioDialogInit(&c);
  EXPECT_FALSE(c.checked[kIdNormalize]);
  EXPECT_EQ("-23", c.text[kIdTargetLufs]);
  EXPECT_EQ("-1", c.text[kIdTruePeakCeiling]);
  // A positive limit shows that Init caps how much can be typed into the target edit.
  EXPECT_GT(c.limit[kIdTargetLufs], 0);
  // The first sample-rate button is the one for keeping the input's frequency, as rates[0] in the
  // next test shows.
  EXPECT_TRUE(c.checked[kIdSampleRateFirst]);
  for (int id = kIdSampleRateFirst + 1; id <= kIdSampleRateLast; ++id) EXPECT_FALSE(c.checked[id]);
  EXPECT_TRUE(c.checked[kIdProfileStandard]);
  EXPECT_FALSE(c.checked[kIdProfileBroadcast]);
  EXPECT_FALSE(c.checked[kIdCopyrightBit]);
  EXPECT_FALSE(c.checked[kIdOriginalBit]);
  EXPECT_EQ("1", c.text[kIdConversionsAtOnce]);
}

// Each sampling frequency button, chosen and saved, comes back on reopening.
TEST_F(AudioDialog, OkStoresAndSavesEveryChoice) {
  // The order matches the buttons: rates[i] belongs to kIdSampleRateFirst + i, so the loop covers
  // every button from first to last.
  const int rates[] = {kSampleRateAsInput, 32000, 44100, 48000};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(rates[i]);
    FakeDialogControls c;
    AudioDialogInit(&c);
    c.checked[kIdNormalize] = true;
    c.text[kIdTargetLufs] = "-18.5";
    c.text[kIdTruePeakCeiling] = "-2";
    c.Click(kIdSampleRateFirst, kIdSampleRateLast, kIdSampleRateFirst + i);
    c.Click(kIdProfileStandard, kIdProfileBroadcast, kIdProfileBroadcast);
    c.checked[kIdCopyrightBit] = i % 2 == 0;
    c.checked[kIdOriginalBit] = true;
    c.text[kIdConversionsAtOnce] = std::to_string(2 * i + 1);
    ASSERT_TRUE(AudioDialogCommand(&c, kIdOk));
    EXPECT_EQ(0, c.beeps);

    // Memory is put back to defaults before loading, so the checks that follow prove the values
    // came from the file that OK wrote, not from memory.
    PutAudioSettings(AudioSettings{});
    ASSERT_EQ(0, LoadSettings());
    AudioSettings s;
    GetAudioSettings(&s);
    EXPECT_TRUE(s.Normalize);
    EXPECT_DOUBLE_EQ(-18.5, s.TargetLufs);
    EXPECT_DOUBLE_EQ(-2, s.TruePeakCeiling);
    EXPECT_EQ(rates[i], s.OutputSampleRate);
    EXPECT_EQ(EncoderProfile::kBroadcast, s.Profile);
    EXPECT_EQ(i % 2 == 0, s.CopyrightBit);
    EXPECT_TRUE(s.OriginalBit);
    EXPECT_EQ(2 * i + 1, s.ConversionsAtOnce);

    // A fresh Init must show exactly one sample-rate button checked, the one chosen in this round,
    // and the levels formatted as typed.
    FakeDialogControls again;
    AudioDialogInit(&again);
    EXPECT_EQ("-18.5", again.text[kIdTargetLufs]);
    EXPECT_EQ("-2", again.text[kIdTruePeakCeiling]);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(i == j, again.checked[kIdSampleRateFirst + j]);
    EXPECT_TRUE(again.checked[kIdProfileBroadcast]);
    EXPECT_FALSE(again.checked[kIdProfileStandard]);
    EXPECT_EQ(std::to_string(2 * i + 1), again.text[kIdConversionsAtOnce]);
  }
}

// A level that is not acceptable keeps the dialog open on that edit and
// changes nothing, in memory or on disk.
TEST_F(AudioDialog, OkRefusesALevelOutOfRangeOrNotANumber) {
  struct Case {
    const char* target;
    const char* ceiling;
    int refused;                     // 0: accepted
    const char* conversions = "1";
  };
  const Case cases[] = {
      {"-16", "-1.5", 0},
      {"-4", "-1", kIdTargetLufs},
      {"-71", "-1", kIdTargetLufs},
      {"loud", "-1", kIdTargetLufs},
      {"", "-1", kIdTargetLufs},
      {"-23", "0.5", kIdTruePeakCeiling},
      {"-23", "-9.5", kIdTruePeakCeiling},
      {"-23", "", kIdTruePeakCeiling},
      {"-2x", "1", kIdTargetLufs},  // the first bad one wins
      {"-16", "-1", 0, " 8 "},
      {"-16", "-1", kIdConversionsAtOnce, "0"},
      {"-16", "-1", kIdConversionsAtOnce, "9"},
      {"-16", "-1", kIdConversionsAtOnce, ""},
      {"-16", "-1", kIdConversionsAtOnce, "2.5"},
      {"-16", "-1", kIdConversionsAtOnce, "-1"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.target) + " / " + k.ceiling);
    // Deleted again for every case, so that saved reflects only this case's OK.
    DeletePath((home_ + "/Layerforge.cnf").c_str());
    PutAudioSettings(AudioSettings{});
    FakeDialogControls c;
    AudioDialogInit(&c);
    c.checked[kIdNormalize] = true;
    c.text[kIdTargetLufs] = k.target;
    c.text[kIdTruePeakCeiling] = k.ceiling;
    c.text[kIdConversionsAtOnce] = k.conversions;
    bool ended = AudioDialogCommand(&c, kIdOk);
    AudioSettings s;
    GetAudioSettings(&s);
    FileBytes bytes;
    // ReadWholeFile returning 0 is taken as the file existing, that is, as OK having saved.
    bool saved = ReadWholeFile((home_ + "/Layerforge.cnf").c_str(), &bytes) == 0;
    if (k.refused == 0) {
      EXPECT_TRUE(ended);
      EXPECT_EQ(0, c.beeps);
      EXPECT_TRUE(s.Normalize);
      EXPECT_TRUE(saved);
    } else {
      EXPECT_FALSE(ended);
      EXPECT_EQ(k.refused, c.focused);
      EXPECT_EQ(k.refused, c.selected);
      EXPECT_EQ(1, c.beeps);
      // Normalize stays false although the box was ticked, which shows that a refused OK published
      // nothing.
      EXPECT_FALSE(s.Normalize);
      EXPECT_DOUBLE_EQ(kDefaultTargetLufs, s.TargetLufs);
      EXPECT_FALSE(saved);
    }
  }
}

// Cancel ends the dialog without storing or saving what was edited; a click on the normalise box
// is a command that does not end it.
TEST_F(AudioDialog, CancelLeavesTheSettings) {
  FakeDialogControls c;
  AudioDialogInit(&c);
  c.checked[kIdNormalize] = true;
  c.text[kIdTargetLufs] = "-16";
  EXPECT_TRUE(AudioDialogCommand(&c, kIdCancel));
  EXPECT_FALSE(AudioDialogCommand(&c, kIdNormalize));
  AudioSettings s;
  GetAudioSettings(&s);
  EXPECT_FALSE(s.Normalize);
  EXPECT_DOUBLE_EQ(kDefaultTargetLufs, s.TargetLufs);
  FileBytes bytes;
  // A nonzero result means the settings file was never written.
  EXPECT_NE(0, ReadWholeFile((home_ + "/Layerforge.cnf").c_str(), &bytes));
}

}  // namespace
