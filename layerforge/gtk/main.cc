// Entry of layerforge, the converter program with its GTK window. The command
// line is ignored, except "--help" and "--version", which answer without a
// display, and "--self-test FOLDER", which runs the program's self-test on the
// virtual display the test harness provides.
//
// Closing the main window ends the process at once, with the watcher thread
// wherever it is (in the middle of a conversion, too): nothing waits for it.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/gtk/gtk_hooks.h"
#include "common/gtk/gtk_icon.h"
#include "layerforge/converter_app.h"
#include "layerforge/gtk/layerforge_self_test.h"
#include "layerforge/gtk/main_window.h"

namespace {

constexpr char kHelp[] =
    "Usage: layerforge\n"
    "\n"
    "Opens the Layerforge Converter window, which watches the input folder and\n"
    "converts every new WAVE or MPEG audio file written there into an MPEG-1\n"
    "Layer II file in the output folder, through the encoder library\n"
    "libvendle2.so. Each outcome is a line in the window's list; choose the\n"
    "folders, bitrate, channels and extension under Options, Settings. The\n"
    "window's title and log lines keep the family's historical text\n"
    "(\"Layerforge Converter v1.00\"); the release is the one --version and the\n"
    "About box show.\n"
    "\n"
    "Inputs taken: WAVE files of 16-bit PCM at 32, 44.1 or 48 kHz, mono or stereo;\n"
    "MPEG audio (Layer II or III), raw or inside a WAVE file.\n"
    "\n"
    "The settings are kept in Layerforge.cnf in the home folder: ORVO_HOME when\n"
    "set; else ~/.config/orvo of the user running the program\n"
    "($XDG_CONFIG_HOME/orvo; root's own for root) when it is installed in a\n"
    "system folder; else the program's own folder. The marks of files already\n"
    "taken, the lock and the temporary file are kept there too. Without a\n"
    "settings file the defaults are in force: no folders (the converter waits),\n"
    "32 kbit/s mono, outputs keep the input's extension, originals kept; the\n"
    "start of every run logs the settings in force. For broadcast choose, for\n"
    "example, 256 kbit/s stereo and the extension mp2. The same settings serve\n"
    "layerforge-cli, the converter without a window.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the program's release\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("layerforge (Orvo) " ORVO_VERSION);
    return 0;
  }
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  gtk_init(nullptr, nullptr);
  InstallGtkHooks();
  SetProgramIcon(kProgramIconImages, kProgramIconImageCount);
  int result = 0;
  if (argc == 3 && std::strcmp(argv[1], "--self-test") == 0) {
    result = RunLayerforgeSelfTest(argv[2]);
  } else {
    ConverterStartup();
    RunConverterMainWindow();
  }
  // The watcher thread is never joined: end without running static destructors.
  std::fflush(nullptr);
  std::_Exit(result);
}
