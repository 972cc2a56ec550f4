// The zone a movie whose header holds a UTC instant is named in, in this
// order: the offset the file itself records (Apple's creation date, XMP's
// CreateDate); else the offset of the photos nearest to it in time in its
// folder (its own device's where the files say which); else the zone the
// user gave (--zone); else this machine's. A camera that writes its wall
// clock into the header (wall_clock_cameras.h) is named by it as it stands.
#pragma once

#include <cstdint>

#include "name_wall_clock.h"
#include "zone_clues.h"

class FolderPhotoZones;
class ZoneRules;

// Where a movie's zone may come from beyond the file itself; either may be
// nullptr.
struct ZoneSources {
  FolderPhotoZones* photos = nullptr;
  const ZoneRules* userZone = nullptr;
};

// The zone of the movie whose header holds utcSeconds and whose clues are
// clues. False only where this machine's zone was to be taken and the
// system could not convert the instant.
bool ChooseMovieZone(int64_t utcSeconds, const media::ZoneClues& clues, const ZoneSources& sources,
                     ZoneChoice* zone);
