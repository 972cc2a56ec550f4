#include "local_time.h"

#include <cstdio>
#include <ctime>

#ifdef _WIN32
#include <windows.h>
#endif

namespace media {

namespace {

// 9999-12-31 23:59:59 UTC: beyond it the text would not have four-digit years.
constexpr int64_t kLastSecond = 253402300799;

// A wall-clock time, field by field.
struct Clock {
  int year, month, day, hour, minute, second;
};

#ifdef _WIN32

// The system's zone, with the rules it held in that year (a zone's rules
// change: the dynamic zone keeps them by year), not the C run-time's, which
// reads no zone names from TZ. Windows 7 has no SystemTimeToTzSpecific-
// LocalTimeEx: the year's rules are taken first.
bool LocalClock(int64_t unixSeconds, Clock* local) {
  // FILETIME counts 100 ns from 1601-01-01, 11644473600 s before 1970.
  const uint64_t ticks = (static_cast<uint64_t>(unixSeconds) + 11644473600ull) * 10000000ull;
  FILETIME instant;
  instant.dwLowDateTime = static_cast<DWORD>(ticks);
  instant.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  SYSTEMTIME utc;
  SYSTEMTIME there;
  DYNAMIC_TIME_ZONE_INFORMATION zone;
  TIME_ZONE_INFORMATION rules;
  if (!FileTimeToSystemTime(&instant, &utc) || GetDynamicTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID ||
      !GetTimeZoneInformationForYear(utc.wYear, &zone, &rules) || !SystemTimeToTzSpecificLocalTime(&rules, &utc, &there)) {
    return false;
  }
  *local = Clock{there.wYear, there.wMonth, there.wDay, there.wHour, there.wMinute, there.wSecond};
  return true;
}

#else

// TZ, or the system's zone where it is not set, as localtime_r reads them.
bool LocalClock(int64_t unixSeconds, Clock* local) {
  std::time_t instant = static_cast<std::time_t>(unixSeconds);
  if (static_cast<int64_t>(instant) != unixSeconds) return false;  // a 32-bit time_t
  std::tm tm = {};
  // The reentrant form: the filing runs on a worker thread.
  if (!localtime_r(&instant, &tm)) return false;
  *local = Clock{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  return true;
}

#endif

}  // namespace

bool FormatLocalTime(int64_t unixSeconds, char (&text)[20]) {
  if (unixSeconds < 0 || unixSeconds > kLastSecond) return false;
  Clock local;
  if (!LocalClock(unixSeconds, &local)) return false;
  int n = std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", local.year, local.month, local.day,
                        local.hour, local.minute, local.second);
  return n == 19;
}

}  // namespace media
