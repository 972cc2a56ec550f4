/*
 * Checks and prints offsets given in seconds.
 */
#include "zone_offset.h"

#include <cstdio>

bool IsZoneOffset(int64_t seconds) {
  // A negative multiple leaves remainder 0 too: -34200 (-09:30) passes.
  return seconds >= kWestmostZone && seconds <= kEastmostZone && seconds % kZoneStep == 0;
}

std::string FormatOffset(int64_t seconds) {
  // The sign is written apart, since the zero hours of -30 could not carry it.
  int64_t magnitude = seconds < 0 ? -seconds : seconds;
  char clock[8];
  std::snprintf(clock, sizeof clock, ":%02d:%02d", static_cast<int>(magnitude / 60 % 60),
                static_cast<int>(magnitude % 60));
  std::string hours = std::to_string(magnitude / 3600);
  return (seconds < 0 ? "-" : "+") + std::string(hours.size() < 2 ? "0" : "") + hours + clock;
}
