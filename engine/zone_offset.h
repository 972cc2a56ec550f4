// The offsets from UTC a wall-clock time may be of: every zone from -12:00
// to +14:00 lies on a quarter hour.
#pragma once

#include <cstdint>
#include <string>

constexpr int64_t kZoneStep = 15 * 60;
constexpr int64_t kWestmostZone = -12 * 3600;
constexpr int64_t kEastmostZone = 14 * 3600;

// True when seconds is the offset of some zone.
bool IsZoneOffset(int64_t seconds);

// "+09:07:00", "-00:00:30"; hours beyond a day as they come.
std::string FormatOffset(int64_t seconds);
