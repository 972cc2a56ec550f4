// The wall clock on the Win32 side: the system's zone, with the rules it
// held in that year (a zone's rules change: the dynamic zone keeps them by
// year), not the C run-time's, which reads no zone names from TZ. Windows 7
// has no SystemTimeToTzSpecificLocalTimeEx: the year's rules are taken
// first.
#include "local_clock.h"

#include <windows.h>

namespace os {

bool LocalWallClock(int64_t unixSeconds, WallClock* local) {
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
  *local = WallClock{there.wYear, there.wMonth, there.wDay, there.wHour, there.wMinute, there.wSecond};
  return true;
}

}  // namespace os
