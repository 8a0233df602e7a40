// Entry of airtally-cli; everything else is in airtally_cli.cc.
#include <cstdio>

#include "airtally/cli/airtally_cli.h"

int main(int argc, char** argv) { return AirtallyCliMain(argc, argv, stdout, stderr); }
