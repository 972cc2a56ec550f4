#include "local_time.h"

#include <cstdio>
#include <ctime>

namespace media {

namespace {

// 9999-12-31 23:59:59 UTC: beyond it the text would not have four-digit years.
constexpr int64_t kLastSecond = 253402300799;

}  // namespace

bool FormatLocalTime(int64_t unixSeconds, char (&text)[20]) {
  if (unixSeconds < 0 || unixSeconds > kLastSecond) return false;
  std::time_t instant = static_cast<std::time_t>(unixSeconds);
  if (static_cast<int64_t>(instant) != unixSeconds) return false;  // a 32-bit time_t
  std::tm local = {};
  // The reentrant forms: the filing runs on a worker thread.
#ifdef _WIN32
  if (localtime_s(&local, &instant) != 0) return false;
#else
  if (!localtime_r(&instant, &local)) return false;
#endif
  int n = std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                        local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return n == 19;
}

}  // namespace media
