// Entry of airtally, the report program with its GTK dialog. The command line
// is ignored, except "--help" and "--version", which answer without a display,
// and "--self-test FOLDER", which runs the program's self-test on the virtual
// display the test harness provides.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>

#include "airtally/gtk/airtally_program.h"
#include "airtally/gtk/airtally_self_test.h"
#include "common/gtk/gtk_hooks.h"
#include "common/gtk/gtk_icon.h"

namespace {

constexpr char kHelp[] =
    "Usage: airtally\n"
    "\n"
    "Opens the Airtally dialog, which writes the songs report and the spots report\n"
    "of a period from the daily play logs of the on-air automation. Choose the\n"
    "logs folder, the two report files, the days and the daily time window, then\n"
    "press Create; with \"Open files when done\" checked both reports open in the\n"
    "text viewer. The dialog's title keeps the family's historical text; the\n"
    "release is the one --version shows.\n"
    "\n"
    "The settings are kept in Orvo.cnf in the home folder: ORVO_HOME when set;\n"
    "else ~/.config/orvo of the user running the program ($XDG_CONFIG_HOME/orvo;\n"
    "root's own for root) when it is installed in a system folder; else\n"
    "the program's own folder. The same settings serve airtally-cli, which writes\n"
    "the reports without the dialog.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the program's release\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("airtally (Orvo) " ORVO_VERSION);
    return 0;
  }
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  gtk_init(nullptr, nullptr);
  InstallGtkHooks();
  SetProgramIcon(kProgramIconImages, kProgramIconImageCount);
  if (argc == 3 && std::strcmp(argv[1], "--self-test") == 0) return RunAirtallySelfTest(argv[2]);
  RunAirtallyProgram();
  return 0;
}
