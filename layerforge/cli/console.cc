// The console sinks of layerforge-cli.
#include "layerforge/cli/console.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace {

std::mutex g_consoleMutex;
std::string g_status;  // the status text on screen, "" when none
// Asked once and then cached. It is read and written only by functions called under
// g_consoleMutex.
int g_terminal = -1;   // -1 not asked yet

bool Terminal() {
  if (g_terminal < 0) g_terminal = StandardErrorIsTerminal() ? 1 : 0;
  return g_terminal == 1;
}

// Called with g_consoleMutex held.
void Wipe() {
  // A carriage return followed by the ANSI erase-to-end-of-line sequence removes the status text.
  if (Terminal() && !g_status.empty()) std::fputs("\r\033[K", stderr);
}

void Draw() {
  if (Terminal() && !g_status.empty()) {
    std::fprintf(stderr, "\r%s\033[K", g_status.c_str());
    std::fflush(stderr);
  }
}

}  // namespace

// Under the shared mutex, the status is wiped, the line printed, and the status drawn again below
// it.
void ConsoleLog::AddLine(const char* line, bool) {
  std::lock_guard<std::mutex> lock(g_consoleMutex);
  Wipe();
  std::fputs(line, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  Draw();
}

void ConsoleStatus::SetStatus(const char* text) {
  std::lock_guard<std::mutex> lock(g_consoleMutex);
  // When the text is unchanged, nothing is written to the terminal.
  if (g_status == text) return;
  Wipe();
  g_status = text;
  Draw();
}

void ConsoleStatus::Clear() {
  std::lock_guard<std::mutex> lock(g_consoleMutex);
  Wipe();
  std::fflush(stderr);
  // Emptying g_status stops later log lines from drawing the status again.
  g_status.clear();
}
