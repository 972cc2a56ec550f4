#include "local_time.h"

#include <cstdio>

#include "local_clock.h"

namespace media {

namespace {

// 9999-12-31 23:59:59 UTC: beyond it the text would not have four-digit years.
constexpr int64_t kLastSecond = 253402300799;

}  // namespace

bool FormatLocalTime(int64_t unixSeconds, char (&text)[20]) {
  if (unixSeconds < 0 || unixSeconds > kLastSecond) return false;
  os::WallClock local;
  if (!os::LocalWallClock(unixSeconds, &local)) return false;
  int n = std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", local.year, local.month, local.day,
                        local.hour, local.minute, local.second);
  return n == 19;
}

}  // namespace media
