// What a photo or a movie says of the zone its time was taken in, and of the
// device that took it: the offsets EXIF records beside a photo's wall-clock
// time, the offset a movie carries beside its UTC header (Apple's creation
// date, an XMP date), the make and model each names, and whether its maker
// writes the wall-clock time into the movie header (wall_clock_cameras.h).
#pragma once

#include <cstdint>
#include <string>

#include "media_kind.h"
#include "media_source.h"

namespace media {

struct Device {
  std::string make, model, serial;  // as the file writes them, trailing blanks dropped
  bool Named() const { return !make.empty() || !model.empty(); }
};

struct ZoneClues {
  // The offset from UTC the file records for its own time, in seconds east.
  bool hasOffset = false;
  int offsetSeconds = 0;
  const char* offsetFrom = "";  // "exif:OffsetTimeOriginal", "quicktime:creationdate", ...
  // A photo's EXIF wall-clock time (DateTimeOriginal), where it has one.
  bool hasWallClock = false;
  char wallClock[20] = {};
  Device device;
  // A movie whose maker writes its wall-clock time into the movie header:
  // the maker's name ("GoPro"), else nullptr.
  const char* wallClockMaker = nullptr;
};

// The clues of a JPEG or a HEIF (its EXIF) or a movie (MP4, QuickTime);
// none for any other kind, or where the structure that holds them is broken.
ZoneClues ReadZoneClues(MediaKind kind, MediaSource& source);

// "+09:00", "-05:30", "+05:45" (and "Z") at the end of an ISO date into
// *seconds; false when the text ends in none.
bool ReadIsoOffset(const char* text, size_t length, int* seconds);

}  // namespace media
