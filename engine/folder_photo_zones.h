// The offsets the photos (JPEG, HEIF) of one folder record beside their
// wall-clock times (EXIF OffsetTimeOriginal, else OffsetTime), each with the UTC instant it
// makes of its photo's time and the device that took it: read once, when a
// movie of the folder first asks, so that a folder without one reads none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "os.h"
#include "zone_clues.h"

// How far from a movie's instant a photo's offset is taken for it: a
// shooting session's hours, within which a traveller rarely crosses a
// zone's border and comes back; a movie farther from every photo is given
// no photo's zone.
constexpr int64_t kPhotoZoneSpan = 6 * 3600;

struct PhotoZone {
  std::string name;     // the photo's file name
  int64_t utcSeconds;   // its wall-clock time less its offset
  int offsetSeconds;
  const char* offsetFrom;
  media::Device device;
};

class FolderPhotoZones {
 public:
  // paths: the folder's files; stop: the drop's, for the opens.
  FolderPhotoZones(const std::vector<std::string>& paths, os::StopQuery stop) : paths_(paths), stop_(stop) {}

  // The photo nearest in time to utcSeconds, within kPhotoZoneSpan, that
  // records an offset: of the same device where device names one and so do
  // the folder's photos, else of any; *byDevice says which. nullptr when
  // there is none.
  const PhotoZone* Nearest(int64_t utcSeconds, const media::Device& device, bool* byDevice);

 private:
  void Read();

  const std::vector<std::string>& paths_;
  os::StopQuery stop_;
  bool read_ = false;
  std::vector<PhotoZone> photos_;
};

// True when a and b name one device: the same make and model, letter case
// aside (a part only one of them names is not held against it), and the
// same serial where both carry one.
bool SameDevice(const media::Device& a, const media::Device& b);
