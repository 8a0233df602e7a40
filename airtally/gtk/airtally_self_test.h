// The report program's self-test: runs the program's real dialog on the
// display it is given (a virtual one under the test harness) and works it
// through the widgets: "Create" with valid input, a refused field, "Cancel",
// and the Top and field boxes read back from Orvo.cnf at the next start.
// Saves a screenshot of the dialog as airtally-main.png in the folder.
// User-interface thread.
#pragma once

// Returns 0 when every case passed; a failure ends the process with 1.
// ORVO_SAMPLES names the sample folder (samples/ of the source tree).
int RunAirtallySelfTest(const char* folder);
