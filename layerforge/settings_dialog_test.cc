/*
 * Tests the settings dialog's logic and the settings file against fake controls and a temporary
 * home folder. Before each test the fixture deletes "Layerforge.cnf" and its .bak, points the home
 * folder at the temporary directory and resets the process-wide record; it resets the record again
 * afterwards, because every test in the process shares it. The tests work as a front end would:
 * Init, edits on the fake controls, then commands. They then check both the published record and
 * the text in the file. The last tests cover the table's rows, the bitrate rule, and the audio
 * keys' round trip and bounds.
 */
#include "layerforge/settings_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "common/config_store.h"
#include "common/dialog_controls.h"
#include "common/text_util.h"
#include "layerforge/dialog_layout.h"
#include "layerforge/fake_dialog_controls.h"
#include "layerforge/settings.h"
#include "platform/file.h"
#include "platform/home.h"

namespace {

// The ten bitrate labels, each followed by a blank.
std::string Labels(FakeDialogControls& c) {
  std::string all;
  // The bitrate buttons are read in id order, so the string lists the table's entries as labelled.
  for (int id = kIdBitrateFirst; id <= kIdBitrateLast; ++id) all += c.text[id] + " ";
  return all;
}

std::string g_chosen;
std::string g_chooserCaption;
std::string g_chooserInitial;
// Records the caption and the starting path. An empty g_chosen stands for the user cancelling the
// picker: nothing is written and false is returned.
bool ChooseFolderFake(void*, const char* caption, char* path, size_t capacity) {
  g_chooserCaption = caption;
  g_chooserInitial = path;
  if (g_chosen.empty()) return false;
  std::snprintf(path, capacity, "%s", g_chosen.c_str());
  return true;
}

class SettingsDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::string(::testing::TempDir()) + "/settings_dialog_home";
    MakeFolder(home_.c_str());
    // With no file and no backup, LoadSettings returns -1 and a missing file reads as "".
    DeletePath((home_ + "/Layerforge.cnf").c_str());
    DeletePath((home_ + "/Layerforge.cnf.bak").c_str());
    SetHomeFolder(home_.c_str());
    PutSettings(ConverterSettings{});
    g_chosen.clear();
  }
  void TearDown() override {
    // The audio record is not reset here; the audio test resets it itself before it ends.
    PutSettings(ConverterSettings{});
    SetHomeFolder(nullptr);
  }
  std::string ReadConfig() {
    FileBytes bytes;
    // A missing file reads as "", which is how the Cancel test shows that nothing was saved.
    if (ReadWholeFile((home_ + "/Layerforge.cnf").c_str(), &bytes) != 0) return "";
    // Settings files are text: CR LF on Windows.
    std::string text;
    // Dropping CR makes the line searches below work on both line-ending styles.
    for (size_t i = 0; i < bytes.size; ++i) {
      if (bytes.data[i] != '\r') text.push_back(static_cast<char>(bytes.data[i]));
    }
    return text;
  }
  std::string home_;
};

TEST_F(SettingsDialog, FirstStartShowsDefaultsWithMonoLabels) {
  EXPECT_EQ(-1, LoadSettings());
  FakeDialogControls c;
  SettingsDialogInit(&c);
  EXPECT_EQ("", c.text[kIdInDir]);
  EXPECT_EQ("", c.text[kIdOutDir]);
  EXPECT_EQ(259, c.limit[kIdInDir]);
  EXPECT_EQ(259, c.limit[kIdExtension]);
  EXPECT_FALSE(c.checked[kIdDeleteAfterConversion]);
  // A zero BitRateIndex and a zero ChannelsIndex check the first bitrate button and Mono. The
  // labels are therefore halved, so 64 is shown as 32.
  EXPECT_TRUE(c.checked[kIdBitrateFirst]);
  EXPECT_TRUE(c.checked[kIdMono]);
  EXPECT_EQ("32 48 56 64 80 96 112 128 160 192 ", Labels(c));
}

TEST_F(SettingsDialog, OkStoresChoicesAndReopeningShowsThem) {
  FakeDialogControls c;
  SettingsDialogInit(&c);
  c.text[kIdInDir] = "/radio/in";
  c.text[kIdOutDir] = "/radio/out";
  c.text[kIdExtension] = "mp2";
  c.checked[kIdDeleteAfterConversion] = true;
  // 1007 is offset 3 from the bitrate row's main id 1004, so OK stores BitRateIndex 3.
  c.Click(kIdBitrateFirst, kIdBitrateLast, 1007);
  c.Click(kIdMono, kIdJointStereo, kIdJointStereo, kIdDeleteAfterConversion);
  // A channel command returns false, so the dialog stays open, and it relabels the buttons with
  // the stereo bitrates.
  EXPECT_FALSE(SettingsDialogCommand(&c, kIdJointStereo, nullptr, nullptr));
  EXPECT_EQ("64 96 112 128 160 192 224 256 320 384 ", Labels(c));
  EXPECT_TRUE(c.checked[kIdDeleteAfterConversion]);  // the group leaves the check box alone
  EXPECT_TRUE(SettingsDialogCommand(&c, kIdOk, nullptr, nullptr));

  ConverterSettings s;
  GetSettings(&s);
  EXPECT_STREQ("/radio/in", s.InDir);
  EXPECT_STREQ("mp2", s.Extension);
  EXPECT_EQ(1, s.DeleteAfterConversion);
  EXPECT_EQ(3, s.BitRateIndex);
  EXPECT_EQ(3, s.ChannelsIndex);  // Joint stereo is the offset from Mono, not 2
  std::string file = ReadConfig();
  EXPECT_NE(std::string::npos, file.find("InDir=/radio/in\n")) << file;
  EXPECT_NE(std::string::npos, file.find("DeleteAfterConversion=1\n")) << file;
  EXPECT_NE(std::string::npos, file.find("BitRateIndex=3\n")) << file;
  EXPECT_NE(std::string::npos, file.find("ChannelsIndex=3\n")) << file;
  EXPECT_NE(std::string::npos, file.find("Extension=mp2\n")) << file;

  // A fresh start reads the same back.
  PutSettings(ConverterSettings{});
  // The file now exists, so LoadSettings returns 0, and Init shows the stored values again.
  ASSERT_EQ(0, LoadSettings());
  FakeDialogControls again;
  SettingsDialogInit(&again);
  EXPECT_EQ("/radio/out", again.text[kIdOutDir]);
  EXPECT_TRUE(again.checked[kIdDeleteAfterConversion]);
  EXPECT_TRUE(again.checked[kIdJointStereo]);
  EXPECT_FALSE(again.checked[kIdMono]);
  EXPECT_TRUE(again.checked[1007]);
}

TEST_F(SettingsDialog, ChannelIndexNamingNoButtonLeavesGroupUncheckedAndOkStoresZero) {
  ConverterSettings s;
  // Offset 2 from the channel row's main id 1015 is 1017, the delete check box.
  s.ChannelsIndex = 2;  // the id of the delete check box, not a channel button
  s.DeleteAfterConversion = 1;
  PutSettings(s);
  FakeDialogControls c;
  SettingsDialogInit(&c);
  EXPECT_FALSE(c.checked[kIdMono]);
  EXPECT_FALSE(c.checked[kIdStereo]);
  EXPECT_FALSE(c.checked[kIdJointStereo]);
  EXPECT_TRUE(c.checked[kIdDeleteAfterConversion]);
  // Mono is not checked, so the labels are the stereo bitrates.
  EXPECT_EQ("64 96 112 128 160 192 224 256 320 384 ", Labels(c));
  ASSERT_TRUE(SettingsDialogCommand(&c, kIdOk, nullptr, nullptr));
  GetSettings(&s);
  // No channel button was checked, so ReadRadioGroup gives 0.
  EXPECT_EQ(0, s.ChannelsIndex);
  EXPECT_EQ(1, s.DeleteAfterConversion);
}

TEST_F(SettingsDialog, BrowseFillsTheEditAndCancelKeepsTheSetting) {
  ConverterSettings s;
  CopyText(s.InDir, "/old/in");
  PutSettings(s);
  FakeDialogControls c;
  SettingsDialogInit(&c);
  c.text[kIdInDir] = "/typed";
  g_chosen = "/picked/in";
  EXPECT_FALSE(SettingsDialogCommand(&c, kIdInDirBrowse, ChooseFolderFake, nullptr));
  EXPECT_EQ("Input folder", g_chooserCaption);
  // The picker starts from the typed text, not from the stored "/old/in".
  EXPECT_EQ("/typed", g_chooserInitial);
  EXPECT_EQ("/picked/in", c.text[kIdInDir]);
  g_chosen.clear();  // the user cancels the picker
  EXPECT_FALSE(SettingsDialogCommand(&c, kIdOutDirBrowse, ChooseFolderFake, nullptr));
  EXPECT_EQ("Output folder", g_chooserCaption);
  // The cancelled picker leaves the output edit as Init filled it, which is empty.
  EXPECT_EQ("", c.text[kIdOutDir]);

  EXPECT_TRUE(SettingsDialogCommand(&c, kIdCancel, nullptr, nullptr));
  GetSettings(&s);
  EXPECT_STREQ("/old/in", s.InDir);
  // Cancel neither publishes nor saves: the record keeps "/old/in" and no file was written.
  EXPECT_EQ("", ReadConfig());
}

TEST_F(SettingsDialog, SwitchingChannelsRelabelsButKeepsTheBitratePosition) {
  FakeDialogControls c;
  SettingsDialogInit(&c);
  // 1009 is offset 5, the 192 kbps stereo entry. After switching back to Mono it is labelled 96
  // and stays checked.
  c.Click(kIdBitrateFirst, kIdBitrateLast, 1009);
  c.Click(kIdMono, kIdJointStereo, kIdStereo, kIdDeleteAfterConversion);
  SettingsDialogCommand(&c, kIdStereo, nullptr, nullptr);
  EXPECT_EQ("192", c.text[1009]);
  c.Click(kIdMono, kIdJointStereo, kIdMono, kIdDeleteAfterConversion);
  SettingsDialogCommand(&c, kIdMono, nullptr, nullptr);
  EXPECT_EQ("96", c.text[1009]);
  EXPECT_TRUE(c.checked[1009]);
}

TEST_F(SettingsDialog, SaveKeepsOtherKeysAndLoadKeepsValuesOfMissingKeys) {
  {
    File f;
    ASSERT_EQ(0, f.Open((home_ + "/Layerforge.cnf").c_str(), FileMode::kWrite, false));
    // A comment line and two keys; InDir is missing on purpose.
    std::string text = "# station notes\nOutDir=/from/file\nBitRateIndex=7\n";
    f.Write(text.data(), text.size());
  }
  ConverterSettings s;
  CopyText(s.InDir, "/kept");
  PutSettings(s);
  ASSERT_EQ(0, LoadSettings());
  GetSettings(&s);
  // InDir is not in the file, so it keeps the value published before the load.
  EXPECT_STREQ("/kept", s.InDir);
  EXPECT_STREQ("/from/file", s.OutDir);
  EXPECT_EQ(7, s.BitRateIndex);
  ASSERT_EQ(0, SaveSettings());
  std::string file = ReadConfig();
  // After the save, the comment line still starts the file.
  EXPECT_EQ(0u, file.find("# station notes\n")) << file;
  EXPECT_NE(std::string::npos, file.find("InDir=/kept\n")) << file;
}

TEST(Settings, TableRowsAndRequestedBitrates) {
  ConverterSettings s;
  SettingsTable t;
  MakeSettingsTable(&s, t);
  const char* keys[] = {"InDir",        "OutDir",        "DeleteAfterConversion",
                        "BitRateIndex", "ChannelsIndex", "Extension"};
  for (int i = 0; i < kSettingsRows; ++i) EXPECT_STREQ(keys[i], t[i].key) << i;
  EXPECT_EQ(0, t[kSettingsRows].flags);
  EXPECT_EQ(CFG_STRING, t[0].flags & 0xFF);
  // Row 4 is ChannelsIndex, a byte key bound by the address of the field.
  EXPECT_EQ(CFG_BYTE, t[4].flags & 0xFF);
  EXPECT_EQ(&s.ChannelsIndex, t[4].address);

  struct Case {
    int index, channels, kbps;
  } cases[] = {{0, 2, 64}, {0, 1, 32},   {9, 2, 384}, {9, 1, 192},
               {3, 1, 64}, {12, 2, 384}, {-1, 2, 64}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.kbps, RequestedBitrate(c.index, c.channels))
        << "index " << c.index << " channels " << c.channels;
  }
}

}  // namespace

// The audio processing keys: saved beside the six, read back, and an edited
// file's impossible values taken as the nearest sound ones.
TEST_F(SettingsDialog, AudioSettingsRoundTripAndEditedValuesAreBounded) {
  AudioSettings chosen;
  chosen.Normalize = true;
  chosen.TargetLufs = -16.5;
  chosen.TruePeakCeiling = -2;
  chosen.OutputSampleRate = 48000;
  chosen.Profile = EncoderProfile::kBroadcast;
  chosen.OriginalBit = true;
  // ConversionsAtOnce keeps its default of 1, so it is not part of the text checked below.
  PutAudioSettings(chosen);
  ASSERT_EQ(0, SaveAudioSettings());
  std::string file = ReadConfig();
  // The keys appear in the audio table's order, one after another, and the doubles are written
  // without trailing zeros.
  EXPECT_NE(std::string::npos, file.find("Normalize=1\nNormalizeLufs=-16.5\nTruePeakCeiling=-2\n"
                                         "OutputSampleRate=48000\nEncoderProfile=1\n"
                                         "CopyrightBit=0\nOriginalBit=1\n"))
      << file;
  // Resetting the record first shows that the values that follow come from the file.
  PutAudioSettings(AudioSettings{});
  ASSERT_EQ(0, LoadSettings());
  AudioSettings read;
  GetAudioSettings(&read);
  EXPECT_TRUE(read.Normalize);
  EXPECT_EQ(-16.5, read.TargetLufs);
  EXPECT_EQ(-2.0, read.TruePeakCeiling);
  EXPECT_EQ(48000, read.OutputSampleRate);
  EXPECT_EQ(EncoderProfile::kBroadcast, read.Profile);
  EXPECT_FALSE(read.CopyrightBit);
  EXPECT_TRUE(read.OriginalBit);

  // In the first case -99 becomes -70, 3 becomes 0, 22050 becomes 0 and profile 7 becomes
  // standard. In the second, NaN gives the default -23 and -40 becomes -9.
  struct Edited {
    const char* text;
    double target, ceiling;
    int rate;
    EncoderProfile profile;
  } const cases[] = {
      {"NormalizeLufs=-99\nTruePeakCeiling=3\nOutputSampleRate=22050\nEncoderProfile=7\n", -70, 0,
       0, EncoderProfile::kStandard},
      {"NormalizeLufs=nan\nTruePeakCeiling=-40\nOutputSampleRate=44100\n", -23, -9, 44100,
       EncoderProfile::kStandard},
  };
  for (const Edited& e : cases) {
    // Each case starts from the defaults, so keys missing from its text keep them.
    PutAudioSettings(AudioSettings{});
    {
      File f;
      ASSERT_EQ(0, f.Open((home_ + "/Layerforge.cnf").c_str(), FileMode::kWrite, false));
      ASSERT_EQ(std::strlen(e.text), f.Write(e.text, std::strlen(e.text)));
    }
    ASSERT_EQ(0, LoadSettings());
    GetAudioSettings(&read);
    EXPECT_EQ(e.target, read.TargetLufs) << e.text;
    EXPECT_EQ(e.ceiling, read.TruePeakCeiling) << e.text;
    EXPECT_EQ(e.rate, read.OutputSampleRate) << e.text;
    EXPECT_EQ(e.profile, read.Profile) << e.text;
  }
  // Leaves the shared audio record at its defaults for any later test in the process.
  PutAudioSettings(AudioSettings{});
}
