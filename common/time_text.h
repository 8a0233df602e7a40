// The family's integer encodings of times, durations and dates, and their texts.
//
//   ms+1 value      u32: 0 empty, 0xFFFFFFFF error ("#ERROR#"), else milliseconds + 1
//   minutes+1 value 0 empty, -1 (65535 from 16 bits) error, else minutes since midnight + 1
//   day number      days since 1 January 1881 (= 0, also "empty"); -1/65535 error
//
// Pure functions; any thread. Buffers are the caller's; every formatter takes
// the capacity and cuts rather than overflows (32 characters hold every text).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kMsError = 0xFFFFFFFFu;

// FormatDuration flags.
constexpr int kShowMilliseconds = 1;
constexpr int kShowMinutes = 2;
constexpr int kShowHours = 4;

uint32_t ParseDuration(const char* text);
char* FormatDuration(uint32_t value, char* buffer, size_t capacity, int flags);
int ParseTimeOfDay(const char* text);
char* FormatTimeOfDay(int value, char* buffer, size_t capacity);
int DayNumber(int day, int month, int year);
int ParseDate(const char* text);
// 1 and the parts, or 0 for an empty or error value (outputs untouched).
int SplitDayNumber(int n, int* day, int* month, int* year);
char* FormatDate(int n, char* buffer, size_t capacity);
int TodayDayNumber();
char* FormatClock(int32_t ms, char* buffer, size_t capacity);
char* FormatThousands(double x, char* buffer, size_t capacity);
double ParseThousands(const char* text);
char* FormatHundredths(int32_t n, char* buffer, size_t capacity);
int64_t ParseHundredths(const char* text);
