// Entry of layerforge, the converter program with its GTK window. The command
// line is ignored, except "--self-test FOLDER", which runs the program's
// self-test on the virtual display the test harness provides.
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

int main(int argc, char** argv) {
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
