// The capture date of a file of any media kind, read for the filing
// through the one open of its source, which the filing makes.
#pragma once

#include <string>

#include "filing_observer.h"
#include "media_date.h"
#include "media_kind.h"
#include "movie_zone.h"
#include "name_wall_clock.h"

namespace os {
class SourceFile;
}
namespace media {
struct TakeoutMatch;
}

struct MediaFilingDate {
  // What the file was read as: its name's type, or where its first bytes
  // are of another kind the readers take, that kind's (content_type.h).
  const media::MediaType* type = nullptr;
  // What the report of the file, once filed, adds: that it was read as
  // another kind than its name's; the zone a camcorder wrote beside its
  // clock's time, which the name does not apply.
  std::string note;
  bool found = false;
  char text[20] = {};  // "YYYY:MM:DD HH:MM:SS" when found
  media::DateSource source = media::DateSource::kNone;
  // When found: the zone text was made with (name_wall_clock.h).
  ZoneChoice zone;
  // When found: a JPEG whose bytes end inside its image, filed as it is.
  bool cutShort = false;
  // When not found, the file is passed over: why, and what was found.
  FilingReason reason = FilingReason::kNone;
  std::string detail;
};

// Reads the date of the open source at sourcePath, named as a file of
// type, with the reader of the kind its bytes are. The dates inside it are
// taken in their order, the first usable one (DateTimeOriginal, then
// DateTimeDigitized: blanks, zeros and days out of range are no date). A
// file whose inside holds no usable date takes the photoTakenTime of the
// Google Takeout JSON beside it, if any (engine/takeout_date.h); else with
// fromName its name's date and time, a day alone at 00:00:00, or else its
// folder's; else with fromFileTimes its own times (file_times_date.h).
// takeout, where given, is the match of the file's folder already made for
// it. A movie whose header holds a UTC instant is named in the zone
// ChooseMovieZone gives (movie_zone.h), from the file and zones, where given.
MediaFilingDate ReadMediaFilingDate(const char* sourcePath, const media::MediaType& type, os::SourceFile& source,
                                    bool fromName, const media::TakeoutMatch* takeout = nullptr,
                                    bool fromFileTimes = false, const ZoneSources* zones = nullptr);

// The first usable date of those inside a file, in their order: date
// itself, or its next where only that is usable (the same rule for the
// filing and for an archive's check). Unchanged where neither is.
media::MediaDate FirstUsableDate(const media::MediaDate& date);

// True when the name of the file at sourcePath, or else its folder's name,
// holds a date that fromName would take (range aside).
bool NameOrFolderHoldsDate(const char* sourcePath);
