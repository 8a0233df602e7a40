// airtally-cli: the report program's run without its dialog. The settings come
// from Orvo.cnf in the home folder; options override them for one run and pass
// through the same checks as the dialog's "Create"; then the spots report and
// the songs report are written. Main thread only.
#pragma once

#include <cstdio>

// Exit codes.
constexpr int kCliOk = 0;
constexpr int kCliReportFailed = 1;  // an output could not be written whole, or --save failed
constexpr int kCliBadInput = 2;      // an option or a field was refused

// Runs the program on argv[1..argc-1]; messages go to out and err.
int AirtallyCliMain(int argc, const char* const* argv, FILE* out, FILE* err);
