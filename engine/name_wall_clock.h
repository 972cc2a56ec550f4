// The wall-clock time a file's name is made of: its own dated moment (a
// wall-clock time as it stands, or a UTC instant) with the zone chosen for
// it. The one place the two meet, so that whatever else a run applies to
// the name's time is applied here, once.
#pragma once

#include <cstdint>
#include <string>

// Where the zone of a name's time came from, in the order a movie's UTC
// header is given one (movie_zone.h).
enum class ZoneFrom {
  kWallClock,     // the file's own wall-clock time, taken as it stands: no zone applied
  kFileOffset,    // the offset the file records beside its UTC time
  kDevicePhotos,  // the offset of the nearest photos of the same device in its folder
  kFolderPhotos,  // the offset of the nearest photos of its folder
  kUserZone,      // --zone's rules at that instant
  kMachineZone,   // this machine's zone at that instant
};

struct ZoneChoice {
  ZoneFrom from = ZoneFrom::kWallClock;
  int offsetSeconds = 0;  // applied to a UTC instant; for kWallClock, what the file recorded, if anything
  bool offsetKnown = false;
  // Where from, in words: the field that held it, the photo it was taken
  // from, the zone's name; "" where nothing more is to be said.
  std::string whence;
};

// A file's dated moment: a UTC instant, or a wall-clock time as it stands.
struct DatedMoment {
  bool isUtc = false;
  int64_t utcSeconds = 0;
  char wallClock[20] = {};  // "YYYY:MM:DD HH:MM:SS" where !isUtc
};

// The name's wall-clock time, "YYYY:MM:DD HH:MM:SS", of moment in zone.
// False where an instant falls outside the years 1970 to 9999.
bool NameWallClock(const DatedMoment& moment, const ZoneChoice& zone, char (&text)[20]);

// The zone a name was made with, in words, for the report, the lines and
// the dry run: "+09:00 from the photos beside it (IMG_0001.JPG,
// exif:OffsetTimeOriginal)", "the camera's clock as it stands".
std::string ZoneWords(const ZoneChoice& zone);

// "+09:00", "-05:30".
std::string UtcOffsetText(int seconds);

// The wall-clock text of seconds since 1970 of some clock; false outside
// the years 1970 to 9999.
bool FormatClockSeconds(int64_t seconds, char (&text)[20]);
