#include "wall_clock_cameras.h"

namespace media {

namespace {

// A camera's box in moov/udta, and who writes it.
struct WallClockBox {
  char type[5];
  const char* maker;
};

// GoPro's HERO cameras (HERO5 and later) write their firmware's version in
// udta/FIRM and their settings as GPMF in udta/GPMF (GoPro's published GPMF
// description), and take the header's creation time from the camera's
// clock, which the user sets to the local time and which knows no zone.
// Other cameras that do the same leave no box of their own there to tell
// them by; they are not guessed.
const WallClockBox kWallClockBoxes[] = {
    {"FIRM", "GoPro"},
    {"GPMF", "GoPro"},
};

}  // namespace

const char* WallClockMaker(BlockReader& reader, const Box& udta) {
  for (const WallClockBox& entry : kWallClockBoxes) {
    Box found;
    if (FindBox(reader, udta.payload, udta.end, entry.type, &found) == FindResult::kFound) return entry.maker;
  }
  return nullptr;
}

}  // namespace media
