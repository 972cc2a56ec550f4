#include "shot_named_movie.h"

#include <optional>

#include "capture_seconds.h"
#include "live_photo_id.h"
#include "live_photo_pair.h"
#include "os.h"
#include "source_media.h"
#include "thumbnail_date.h"
#include "zone_offset.h"

namespace {

// The content identifier of the file at path, read as a file of kind.
std::optional<std::string> ContentIdentifierOf(const std::string& path, media::MediaKind kind) {
  os::SourceFile file;
  if (!file.Open(path.c_str())) return std::nullopt;
  SourceMedia bytes(file);
  return media::ReadContentIdentifier(kind, bytes);
}

// True when the movie's own time lies within the Live Photo span of its
// name. A movie header's UTC instant was named by the wall-clock time of
// the filing machine's zone, whichever that was: any zone's will do.
bool WithinSpanOfName(const CaptureTime& named, const media::MediaDate& date) {
  const int64_t name = CaptureSeconds(named);
  if (date.hasUtc) {
    for (int64_t zone = kWestmostZone; zone <= kEastmostZone; zone += kZoneStep) {
      if (WithinLivePhotoSpan(name, date.utcSeconds + zone)) return true;
    }
    return false;
  }
  CaptureTime own;
  return ReadCaptureTime(date.text, &own) == CaptureField::kNone && WithinLivePhotoSpan(name, CaptureSeconds(own));
}

// True when the movie and the still of its base pair as one Live Photo, as
// the filing pairs them.
bool PairsWithStill(const std::string& moviePath, const std::string& stillPath, const CaptureTime& named,
                    const media::MediaDate& date) {
  const std::optional<std::string> movie = ContentIdentifierOf(moviePath, media::MediaKind::kVideo);
  const bool heif = stillPath.size() > 5 && stillPath.compare(stillPath.size() - 5, 5, ".heic") == 0;
  // Without the movie's identifier the still's decides nothing.
  const std::optional<std::string> still =
      movie ? ContentIdentifierOf(stillPath, heif ? media::MediaKind::kHeif : media::MediaKind::kJpeg) : std::nullopt;
  return PairsAsLivePhoto(still ? &*still : nullptr, movie ? &*movie : nullptr, WithinSpanOfName(named, date));
}

}  // namespace

bool NamedByItsShot(const std::string& path, const CaptureTime& named, const media::MediaDate& date,
                    const DayFolderNames& day) {
  const std::string base = path.substr(0, path.rfind('.'));
  const std::string file = base.substr(base.rfind(os::kSeparator) + 1);
  // A Live Photo's movie, named by its still of the same base.
  if ((day.Holds(file + ".heic") || day.Holds(file + ".jpg")) &&
      PairsWithStill(path, base + (day.Holds(file + ".heic") ? ".heic" : ".jpg"), named, date)) {
    return true;
  }
  // A video dated by the thumbnail its camera wrote beside it.
  if (!day.Holds(file + ".thm")) return false;
  os::SourceFile thumbnail;
  if (!thumbnail.Open((base + ".thm").c_str())) return false;
  SourceMedia bytes(thumbnail);
  media::MediaDate thumbnailDate;
  CaptureTime own;
  return ReadThumbnailDate(bytes, &thumbnailDate, &own) && own == named;
}
