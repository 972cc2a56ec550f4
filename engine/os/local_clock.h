// The seam's one call that is no file's: an instant as the machine's
// wall clock shows it in its zone. A target of its own (zorvane_os_clock),
// so that the media readers take it without the rest of the seam.
#pragma once

#include <cstdint>

namespace os {

struct WallClock {
  int year, month, day, hour, minute, second;
};

// unixSeconds (since 1970-01-01 00:00 UTC) in the system's zone: on POSIX
// as localtime gives it (TZ, else the system's zone), on Windows by the
// system's zone and the rules it held in that year. False when the system
// cannot convert it.
bool LocalWallClock(int64_t unixSeconds, WallClock* local);

}  // namespace os
