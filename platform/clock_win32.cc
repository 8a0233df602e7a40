// Windows side of clock.h: GetLocalTime, GetTickCount64 and the system time
// as a FILETIME.
#include "platform/clock.h"

#include <windows.h>

#include <atomic>

namespace {
// Holds the test's pointer, not a copy; GetLocalTimeNow reads through it on each call while it is
// non-null.
std::atomic<const LocalTime*> g_fixed{nullptr};
}

void GetLocalTimeNow(LocalTime* out) {
  if (const LocalTime* fixed = g_fixed.load()) {
    *out = *fixed;
    return;
  }
  SYSTEMTIME st;
  GetLocalTime(&st);
  out->year = st.wYear;
  out->month = st.wMonth;
  out->day = st.wDay;
  out->weekday = st.wDayOfWeek;
  out->hour = st.wHour;
  out->minute = st.wMinute;
  out->second = st.wSecond;
  out->millisecond = st.wMilliseconds;
}

void SetFixedLocalTimeForTest(const LocalTime* fixed) { g_fixed.store(fixed); }

// Counts milliseconds since the system started; unlike the 32-bit GetTickCount it does not wrap
// after about 49 days.
long long MonotonicMilliseconds() { return static_cast<long long>(GetTickCount64()); }

long long WallClockNanoseconds() {
  FILETIME ft;
  GetSystemTimePreciseAsFileTime(&ft);
  long long ticks = static_cast<long long>((static_cast<unsigned long long>(ft.dwHighDateTime) << 32) |
                                           ft.dwLowDateTime);
  constexpr long long kTicksTo1970 = 116444736000000000LL;  // 100 ns ticks from 1601
  // Subtracting the span up to 1970 and multiplying by 100 turns ticks into nanoseconds:
  // kTicksTo1970 + 10000000 ticks give 1000000000, one second after 1970.
  return (ticks - kTicksTo1970) * 100;
}
