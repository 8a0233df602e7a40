// Entry of airtally-cli; everything else is in airtally_cli.cc.
#include <cstdio>
#include <cstring>

#include "airtally/cli/airtally_cli.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("airtally-cli (Orvo) " ORVO_VERSION);
    return 0;
  }
  return AirtallyCliMain(argc, argv, stdout, stderr);
}
