// POSIX side of process.h: posix_spawnp, no shell, the child left to itself.
#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sched.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <vector>

extern char** environ;

int StartDetached(const char* program, const char* const* args) {
  // A double spawn would avoid zombies; ignoring SIGCHLD would change the whole
  // process. The child is reaped by a short-lived intermediate instead.
  pid_t mid = fork();
  if (mid < 0) return -1;
  if (mid == 0) {
    setsid();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program));
    for (const char* const* a = args; a && *a; ++a) argv.push_back(const_cast<char*>(*a));
    argv.push_back(nullptr);
    pid_t child;
    int r = posix_spawnp(&child, program, nullptr, nullptr, argv.data(), environ);
    _exit(r == 0 ? 0 : 127);
  }
  int status = 0;
  if (waitpid(mid, &status, 0) < 0) return -1;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
}

int OpenInViewer(const char* path) {
  const char* args[] = {path, nullptr};
  return StartDetached("xdg-open", args);
}

void YieldThread() { sched_yield(); }

void SleepMilliseconds(unsigned ms) {
  struct timespec ts;
  ts.tv_sec = ms / 1000;
  ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  while (nanosleep(&ts, &ts) != 0) {
  }
}

int CurrentProcessId() { return static_cast<int>(getpid()); }

int SystemProgramPath(const char*, char* out, size_t capacity) {
  if (capacity > 0) out[0] = '\0';
  return -1;
}
