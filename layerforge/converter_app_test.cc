/*
 * Checks the converter's start-up, title and start and end log lines against a settings file in a
 * temporary home folder, the settings sentence for several bitrate and channel choices, and the
 * dialog and menu tables. Each start-up test gives itself a fresh home folder, writes the settings
 * file or leaves it out, runs ConverterStartup and MainWindowStarted with a sink that collects
 * lines, and checks what was logged. The log binding, the settings in force and the home folder
 * are process-wide, so each test resets them at its end.
 */
#include "layerforge/converter_app.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "common/log_list.h"
#include "layerforge/dialog_layout.h"
#include "layerforge/settings.h"
#include "layerforge/settings_text.h"
#include "layerforge/watcher.h"
#include "platform/home.h"

namespace {

// A log sink that keeps every line in order; the flag passed with a line is ignored.
class Lines : public LogSink {
 public:
  void AddLine(const char* line, bool) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

TEST(ConverterApp, StartUpReadsTheSettingsAndLogsTitledStartAndEndLines) {
  std::filesystem::path home = std::filesystem::path(::testing::TempDir()) / "lfapp_startup";
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  // Only two keys are written; every other setting keeps its default, which the empty OutDir
  // shows.
  std::ofstream(home / "Layerforge.cnf") << "InDir=/radio/in\nChannelsIndex=3\n";
  SetHomeFolder(home.string().c_str());
  // Clears settings that an earlier test may have put in force, so the keys absent from the file
  // read as defaults.
  PutSettings(ConverterSettings{});

  EXPECT_EQ(0, ConverterStartup());
  ConverterSettings s;
  GetSettings(&s);
  EXPECT_STREQ("/radio/in", s.InDir);
  EXPECT_STREQ("", s.OutDir);
  EXPECT_EQ(3, s.ChannelsIndex);

  std::string title = ProgramTitle();
  // The pattern takes the day as __DATE__ writes it, with a leading space below 10.
  EXPECT_TRUE(std::regex_match(
      title, std::regex("Layerforge Converter v1\\.00 [A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4}")))
      << title;
  Lines log;
  MainWindowStarted(&log, nullptr);
  MainWindowClosing();
  // Three lines: start, settings and end; there is no defaults line, because the settings file was
  // found.
  ASSERT_EQ(3u, log.lines.size());
  // Each line is searched with find, with three spaces before the text, rather than compared
  // whole.
  EXPECT_NE(std::string::npos, log.lines[0].find("   " + title + " started"));
  EXPECT_NE(std::string::npos,
            log.lines[1].find("   Settings: input folder /radio/in, output folder (none), 64 kbit/s "
                              "as the source's channels are (joint stereo; 32 kbit/s for a mono "
                              "source), outputs keep the input's extension, originals kept"))
      << log.lines[1];
  EXPECT_NE(std::string::npos, log.lines[2].find("   " + title + " terminated"));

  // Unbinds the log sink and restores the shared settings and home folder for the tests that
  // follow.
  LogInit(nullptr);
  PutSettings(ConverterSettings{});
  SetHomeFolder(nullptr);
}

// A first start, with no settings file: the log says so once, then states the
// defaults in force.
TEST(ConverterApp, FirstStartSaysTheDefaultsAreInForce) {
  std::filesystem::path home = std::filesystem::path(::testing::TempDir()) / "lfapp_first";
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  SetHomeFolder(home.string().c_str());
  PutSettings(ConverterSettings{});

  EXPECT_EQ(0, ConverterStartup());
  // No Layerforge.cnf exists in the fresh folder, so start-up falls back to the defaults.
  EXPECT_FALSE(SavedSettingsFound());
  Lines log;
  MainWindowStarted(&log, nullptr);
  // Start, the defaults line and the settings line; MainWindowClosing is not called in this test.
  ASSERT_EQ(3u, log.lines.size());
  std::string file = (home / "Layerforge.cnf").string();
  EXPECT_NE(std::string::npos,
            log.lines[1].find("No saved settings in " + file + ": the defaults are in force"))
      << log.lines[1];
  EXPECT_NE(std::string::npos,
            log.lines[2].find("Settings: input folder (none), output folder (none), 32 kbit/s "
                              "mono, outputs keep the input's extension, originals kept"))
      << log.lines[2];

  LogInit(nullptr);
  SetHomeFolder(nullptr);
}

// Rows as traced: position 7 with stereo reads 256 kbit/s, 5 with mono 96, 9 with as-source 384
// and 192 for a mono source, and 12 with stereo also reads 384.
TEST(SettingsText, StatesBitrateChannelsExtensionAndFolders) {
  struct Case {
    int8_t bitRateIndex, channelsIndex, deleteAfter;
    const char* extension;
    const char* want;
  } cases[] = {
      {7, 1, 0, "mp2",
       "Settings: input folder /in, output folder /out, 256 kbit/s stereo, outputs get the "
       "extension mp2, originals kept"},
      {5, 0, 1, "",
       "Settings: input folder /in, output folder /out, 96 kbit/s mono, outputs keep the "
       "input's extension, originals deleted after conversion"},
      {9, 2, 0, "",
       "Settings: input folder /in, output folder /out, 384 kbit/s as the source's channels are "
       "(no channel choice saved; 192 kbit/s for a mono source), outputs keep the input's "
       "extension, originals kept"},
      {12, 1, 0, "", "Settings: input folder /in, output folder /out, 384 kbit/s stereo, outputs "
                     "keep the input's extension, originals kept"},
  };
  for (const Case& c : cases) {
    ConverterSettings s;
    std::snprintf(s.InDir, sizeof s.InDir, "/in");
    std::snprintf(s.OutDir, sizeof s.OutDir, "/out");
    std::snprintf(s.Extension, sizeof s.Extension, "%s", c.extension);
    s.BitRateIndex = c.bitRateIndex;
    s.ChannelsIndex = c.channelsIndex;
    s.DeleteAfterConversion = c.deleteAfter;
    char text[1000];
    DescribeSettings(s, text, sizeof text);
    EXPECT_STREQ(c.want, text);
  }
}

// Checks the dialog and menu tables: dialog and control ids, the main dialog's status text, the
// settings dialog's width, its radio button count, the menu order and the About text.
TEST(DialogLayout, TablesHoldTheWindowsControls) {
  const DialogLayout& main = MainDialogLayout();
  EXPECT_EQ(101, main.id);
  EXPECT_EQ(103, main.menuId);
  ASSERT_EQ(2u, main.controlCount);
  EXPECT_STREQ("Status: Idle", main.controls[0].text);
  EXPECT_EQ(1000, main.controls[1].id);

  const DialogLayout& settings = SettingsDialogLayout();
  EXPECT_EQ(292, settings.width);
  // Counts the auto radio buttons among all the settings dialog's controls; 13 are expected.
  int radios = 0;
  for (size_t i = 0; i < settings.controlCount; ++i) {
    radios += settings.controls[i].kind == ControlKind::kAutoRadioButton ? 1 : 0;
  }
  EXPECT_EQ(13, radios);
  // Options: Settings, Audio processing..., About, in this order.
  const MenuLayout& menu = MainMenuLayout();
  ASSERT_EQ(3u, menu.itemCount);
  EXPECT_EQ(kCmdSettings, menu.items[0].command);
  EXPECT_EQ(kCmdAudio, menu.items[1].command);
  EXPECT_STREQ("Audio &processing...", menu.items[1].text);
  EXPECT_EQ(kCmdAbout, menu.items[2].command);
  // The About text must begin with its title line and name the release through ORVO_VERSION.
  EXPECT_EQ(0, std::string(kAboutText).find("MPEG Layer 2 encoder\n\n"));
  EXPECT_NE(std::string::npos, std::string(kAboutText).find("\nOrvo release " ORVO_VERSION));
}

}  // namespace
