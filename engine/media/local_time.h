// A UTC instant shown as the machine's wall-clock time in its zone: on
// POSIX as localtime gives it (TZ, else the system's zone), on Windows by the
// system's zone and the rules it held on that date (under Wine, the zone
// Wine takes from its process's TZ or the host's).
#pragma once

#include <cstdint>

namespace media {

// "YYYY:MM:DD HH:MM:SS" for seconds since 1970-01-01 00:00 UTC. False for
// instants before 1970 or past the year 9999, or when the system cannot
// convert it.
bool FormatLocalTime(int64_t unixSeconds, char (&text)[20]);

}  // namespace media
