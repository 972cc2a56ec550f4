// A UTC instant shown as the machine's wall-clock time, as the C library's
// localtime gives it, so that the TZ variable (and on Windows the system's
// zone) governs.
#pragma once

#include <cstdint>

namespace media {

// "YYYY:MM:DD HH:MM:SS" for seconds since 1970-01-01 00:00 UTC. False for
// instants before 1970 or past the year 9999, or when the C library cannot
// convert it.
bool FormatLocalTime(int64_t unixSeconds, char (&text)[20]);

}  // namespace media
