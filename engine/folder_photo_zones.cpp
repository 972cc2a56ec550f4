/*
 * Finds the photo of a folder taken nearest to a given UTC second, from JPEG and HEIF files that
 * record both a local time and its offset. The first call of Nearest reads the paths into photos_,
 * and later calls search that list without opening files again.
 */
#include "folder_photo_zones.h"

#include "ansi_path.h"
#include "archive_name.h"
#include "capture_seconds.h"
#include "media_kind.h"
#include "source_media.h"

namespace {

// Ignores case for ASCII letters only; other bytes must match exactly.
bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    const char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
    if (x != y) return false;
  }
  return true;
}

// Both name it, and differ.
bool Differ(const std::string& a, const std::string& b) { return !a.empty() && !b.empty() && !SameText(a, b); }

}  // namespace

// A field missing on either side does not count against a match: equal makes with one serial
// absent are the same device, serials 12 and 34 are not.
bool SameDevice(const media::Device& a, const media::Device& b) {
  return a.Named() && b.Named() && !Differ(a.make, b.make) && !Differ(a.model, b.model) && !Differ(a.serial, b.serial);
}

void FolderPhotoZones::Read() {
  // A flag, since an empty photos_ may also mean a folder already read without result.
  read_ = true;
  for (const std::string& path : paths_) {
    const media::MediaType* type = media::FindMediaType(ansi_path::Extension(path.c_str()));
    const bool photo = type && (type->kind == media::MediaKind::kJpeg || type->kind == media::MediaKind::kHeif);
    if (!photo || !os::PathFits(path.c_str())) continue;
    os::SourceFile file;
    if (!file.Open(path.c_str(), stop_)) continue;
    SourceMedia bytes(file);
    const media::ZoneClues clues = media::ReadZoneClues(type->kind, bytes);
    CaptureTime time;
    if (!clues.hasOffset || !clues.hasWallClock || ReadCaptureTime(clues.wallClock, &time) != CaptureField::kNone) {
      continue;
    }
    // UTC is local time minus offset: 14:00:00 at +02:00 is stored as 12:00:00.
    photos_.push_back(PhotoZone{ansi_path::FileName(path.c_str()), CaptureSeconds(time) - clues.offsetSeconds,
                                clues.offsetSeconds, clues.offsetFrom, clues.device});
  }
}

const PhotoZone* FolderPhotoZones::Nearest(int64_t utcSeconds, const media::Device& device, bool* byDevice) {
  if (!read_) Read();
  // The photos' devices count where the files say which: the movie and
  // some photo of the folder name one.
  bool photosNamed = false;
  for (const PhotoZone& photo : photos_) photosNamed = photosNamed || photo.device.Named();
  *byDevice = device.Named() && photosNamed;
  const PhotoZone* nearest = nullptr;
  // One past the span, so that a gap of exactly kPhotoZoneSpan still passes the strict comparison
  // below; on equal gaps the earlier photo stays.
  int64_t nearestGap = kPhotoZoneSpan + 1;
  for (const PhotoZone& photo : photos_) {
    if (*byDevice && !SameDevice(device, photo.device)) continue;
    const int64_t gap = photo.utcSeconds > utcSeconds ? photo.utcSeconds - utcSeconds : utcSeconds - photo.utcSeconds;
    if (gap < nearestGap) {
      nearest = &photo;
      nearestGap = gap;
    }
  }
  // Null when no photo qualifies; otherwise it points into photos_ and must not outlive this
  // object.
  return nearest;
}
