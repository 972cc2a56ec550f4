// The wall clock on the POSIX side: TZ, or the system's zone where it is
// not set, as localtime_r reads them.
#include "local_clock.h"

#include <ctime>

namespace os {

bool LocalWallClock(int64_t unixSeconds, WallClock* local) {
  std::time_t instant = static_cast<std::time_t>(unixSeconds);
  if (static_cast<int64_t>(instant) != unixSeconds) return false;  // a 32-bit time_t
  std::tm tm = {};
  // The reentrant form: the filing runs on a worker thread.
  if (!localtime_r(&instant, &tm)) return false;
  *local = WallClock{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  return true;
}

}  // namespace os
