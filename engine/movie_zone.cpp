/*
 * Picks the first source that can give a movie's zone and fills a ZoneChoice with the offset and
 * the words that say where it came from. The instant itself is not shifted here; NameWallClock
 * does that later from the choice. Only the last step, this machine's zone, can fail.
 */
#include "movie_zone.h"

#include "archive_name.h"
#include "capture_seconds.h"
#include "folder_photo_zones.h"
#include "local_time.h"
#include "zone_rules.h"

namespace {

// This machine's offset at the instant, from the wall clock it shows.
bool MachineOffset(int64_t utcSeconds, int* offset) {
  char text[20];
  CaptureTime local;
  // The local clock text is read back as plain seconds, so its distance from the instant is the
  // offset: 09:00 shown for 00:00 UTC gives 32400.
  if (!media::FormatLocalTime(utcSeconds, text) || ReadCaptureTime(text, &local) != CaptureField::kNone) return false;
  *offset = static_cast<int>(CaptureSeconds(local) - utcSeconds);
  return true;
}

}  // namespace

bool ChooseMovieZone(int64_t utcSeconds, const media::ZoneClues& clues, const ZoneSources& sources,
                     ZoneChoice* zone) {
  *zone = ZoneChoice();
  // Must come first and return before offsetKnown is set: an offset in clues would otherwise be
  // applied to a time that is already local.
  if (clues.wallClockMaker) {
    zone->from = ZoneFrom::kWallClock;
    zone->whence = std::string(clues.wallClockMaker) + " writes its clock's time into the movie header";
    return true;
  }
  zone->offsetKnown = true;
  if (clues.hasOffset) {
    zone->from = ZoneFrom::kFileOffset;
    zone->offsetSeconds = clues.offsetSeconds;
    zone->whence = clues.offsetFrom;
    return true;
  }
  bool byDevice = false;
  const PhotoZone* photo = sources.photos ? sources.photos->Nearest(utcSeconds, clues.device, &byDevice) : nullptr;
  if (photo) {
    zone->from = byDevice ? ZoneFrom::kDevicePhotos : ZoneFrom::kFolderPhotos;
    zone->offsetSeconds = photo->offsetSeconds;
    zone->whence = photo->name + ", " + photo->offsetFrom;
    return true;
  }
  if (sources.userZone) {
    zone->from = ZoneFrom::kUserZone;
    zone->offsetSeconds = sources.userZone->OffsetAt(utcSeconds);
    zone->whence = sources.userZone->Name();
    return true;
  }
  zone->from = ZoneFrom::kMachineZone;
  return MachineOffset(utcSeconds, &zone->offsetSeconds);
}
