// The converter program's self-test: runs the real main window on the display
// it is given (a virtual one under the test harness) and works it through the
// widgets: the start line, the settings dialog (relabelling, saving), a WAVE
// file dropped into the input folder and converted, the About box, and
// closing the window in the middle of a conversion. Saves screenshots as
// layerforge-main.png and layerforge-settings.png in the folder.
// User-interface thread.
#pragma once

// Returns 0 when every step passed; a failure ends the process with 1.
// The home folder is <folder>/home, emptied of the converter's files first.
int RunLayerforgeSelfTest(const char* folder);
