// Entry of airtally, the report program with its GTK dialog. The command line
// is ignored, except "--self-test FOLDER", which runs the program's self-test
// on the virtual display the test harness provides.
#include <gtk/gtk.h>

#include <cstring>

#include "airtally/gtk/airtally_program.h"
#include "airtally/gtk/airtally_self_test.h"
#include "common/gtk/gtk_hooks.h"
#include "common/gtk/gtk_icon.h"

int main(int argc, char** argv) {
  gtk_init(nullptr, nullptr);
  InstallGtkHooks();
  SetProgramIcon(kProgramIconImages, kProgramIconImageCount);
  if (argc == 3 && std::strcmp(argv[1], "--self-test") == 0) return RunAirtallySelfTest(argv[2]);
  RunAirtallyProgram();
  return 0;
}
