// POSIX side of clock.h.
#include "platform/clock.h"

#include <sys/time.h>
#include <time.h>

#include <atomic>

namespace {
// Set only by SetFixedLocalTimeForTest, which stores the pointer and not the value, so the
// caller's LocalTime must stay alive while it is set.
std::atomic<const LocalTime*> g_fixed{nullptr};
}

void GetLocalTimeNow(LocalTime* out) {
  if (const LocalTime* fixed = g_fixed.load()) {
    *out = *fixed;
    return;
  }
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tm;
  time_t secs = ts.tv_sec;
  localtime_r(&secs, &tm);
  out->year = tm.tm_year + 1900;
  out->month = tm.tm_mon + 1;
  out->day = tm.tm_mday;
  out->weekday = tm.tm_wday;
  out->hour = tm.tm_hour;
  out->minute = tm.tm_min;
  out->second = tm.tm_sec;
  // tv_nsec is below one billion, so the division gives 0-999.
  out->millisecond = static_cast<int>(ts.tv_nsec / 1000000);
}

void SetFixedLocalTimeForTest(const LocalTime* fixed) { g_fixed.store(fixed); }

long long MonotonicMilliseconds() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

long long WallClockNanoseconds() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  // Seconds times one billion plus the nanoseconds; long long holds this for centuries past 1970.
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}
