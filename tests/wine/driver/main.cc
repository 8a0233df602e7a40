// The Wine GUI test of Airtally.exe and Layerforge.exe:
//   wine_gui_test.exe BIN SAMPLES OUT
// BIN holds the programs and Vendle2.Dll, SAMPLES is samples\ of the source
// tree, OUT receives a home folder per case and the screenshots. Runs every
// case, prints PASS or FAIL for each, and exits 1 when any failed. A watchdog
// ends the run when it takes far too long. One thread besides the watchdog.
#include <windows.h>

#include <cstdio>

#include "tests/wine/driver/driver_cases.h"
#include "tests/wine/driver/window_driver.h"

namespace {

constexpr DWORD kRunLimitMs = 10 * 60 * 1000;

DWORD WINAPI Watchdog(LPVOID) {
  Sleep(kRunLimitMs);
  std::printf("FAIL watchdog: the run did not end in time\n");
  std::fflush(stdout);
  ExitProcess(2);
}

}  // namespace

bool Fail(const std::string& why) {
  std::printf("  %s\n", why.c_str());
  std::fflush(stdout);
  return false;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: wine_gui_test BIN SAMPLES OUT\n");
    return 2;
  }
  DriverContext context{argv[1], argv[2], argv[3]};
  MakeFolder(context.out);
  HANDLE watchdog = CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr);
  if (watchdog != nullptr) CloseHandle(watchdog);

  std::vector<DriverCase> cases;
  AddAirtallyCases(&cases);
  AddLayerforgeCases(&cases);
  int failed = 0;
  for (const DriverCase& c : cases) {
    bool ok = c.run(context);
    std::printf("%s %s\n", ok ? "PASS" : "FAIL", c.name);
    std::fflush(stdout);
    if (!ok) ++failed;
  }
  std::printf("%d of %zu cases failed\n", failed, cases.size());
  return failed == 0 ? 0 : 1;
}
