// The local date and time with milliseconds and weekday.
#pragma once

struct LocalTime {
  int year;         // four digits
  int month;        // 1-12
  int day;          // 1-31
  int weekday;      // 0 = Sunday
  int hour;         // 0-23
  int minute;
  int second;
  int millisecond;
};

void GetLocalTimeNow(LocalTime* out);

// Tests can freeze the clock: while set, GetLocalTimeNow returns *fixed.
// nullptr restores the real clock. Not thread-safe against concurrent readers.
void SetFixedLocalTimeForTest(const LocalTime* fixed);

// A monotonic millisecond counter for measuring intervals.
long long MonotonicMilliseconds();

// The present time in nanoseconds since 1970-01-01 00:00 UTC: the clock that
// file modification times are written with (FileModifiedNanoseconds).
long long WallClockNanoseconds();
