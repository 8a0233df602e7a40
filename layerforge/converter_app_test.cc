#include "layerforge/converter_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "common/log_list.h"
#include "layerforge/dialog_layout.h"
#include "layerforge/settings.h"
#include "layerforge/watcher.h"
#include "platform/home.h"

namespace {

class Lines : public LogSink {
 public:
  void AddLine(const char* line, bool) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

TEST(ConverterApp, StartUpReadsTheSettingsAndLogsTitledStartAndEndLines) {
  std::filesystem::path home = std::filesystem::path(::testing::TempDir()) / "lfapp_startup";
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  std::ofstream(home / "Layerforge.cnf") << "InDir=/radio/in\nChannelsIndex=3\n";
  SetHomeFolder(home.string().c_str());
  PutSettings(ConverterSettings{});

  EXPECT_EQ(0, ConverterStartup());
  ConverterSettings s;
  GetSettings(&s);
  EXPECT_STREQ("/radio/in", s.InDir);
  EXPECT_STREQ("", s.OutDir);
  EXPECT_EQ(3, s.ChannelsIndex);

  std::string title = ProgramTitle();
  EXPECT_TRUE(std::regex_match(
      title, std::regex("Layerforge Converter v1\\.00 [A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4}")))
      << title;
  Lines log;
  MainWindowStarted(&log, nullptr);
  MainWindowClosing();
  ASSERT_EQ(2u, log.lines.size());
  EXPECT_NE(std::string::npos, log.lines[0].find("   " + title + " started"));
  EXPECT_NE(std::string::npos, log.lines[1].find("   " + title + " terminated"));

  LogInit(nullptr);
  PutSettings(ConverterSettings{});
  SetHomeFolder(nullptr);
}

TEST(DialogLayout, TablesHoldTheWindowsControls) {
  const DialogLayout& main = MainDialogLayout();
  EXPECT_EQ(101, main.id);
  EXPECT_EQ(103, main.menuId);
  ASSERT_EQ(2u, main.controlCount);
  EXPECT_STREQ("Status: Idle", main.controls[0].text);
  EXPECT_EQ(1000, main.controls[1].id);

  const DialogLayout& settings = SettingsDialogLayout();
  EXPECT_EQ(292, settings.width);
  int radios = 0;
  for (size_t i = 0; i < settings.controlCount; ++i) {
    radios += settings.controls[i].kind == ControlKind::kAutoRadioButton ? 1 : 0;
  }
  EXPECT_EQ(13, radios);
  EXPECT_EQ(2u, MainMenuLayout().itemCount);
  EXPECT_EQ(0, std::string(kAboutText).find("MPEG Layer 2 encoder\n\n"));
}

}  // namespace
