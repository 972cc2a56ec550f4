// The capture date of a file of any media kind, read for the filing
// through the one open of its source, which the filing makes.
#pragma once

#include <string>

#include "filing_observer.h"
#include "media_date.h"
#include "media_kind.h"

namespace os {
class SourceFile;
}
namespace media {
struct TakeoutMatch;
}

struct MediaFilingDate {
  bool found = false;
  char text[20] = {};  // "YYYY:MM:DD HH:MM:SS" when found
  media::DateSource source = media::DateSource::kNone;
  // When found: a JPEG whose bytes end inside its image, filed as it is.
  bool cutShort = false;
  // When not found, the file is passed over: why, and what was found.
  FilingReason reason = FilingReason::kNone;
  std::string detail;
};

// Reads the date of the open source at sourcePath, named as a file of
// type, with its kind's reader. A file whose inside holds no usable date
// (none, or one out of range) takes the photoTakenTime of the Google Takeout
// JSON beside it, if any (engine/takeout_date.h); else with fromName its
// name's date and time, a day alone at 00:00:00, or else its folder's. takeout, where given, is the match of the file's
// folder already made for it.
MediaFilingDate ReadMediaFilingDate(const char* sourcePath, const media::MediaType& type, os::SourceFile& source,
                                    bool fromName, const media::TakeoutMatch* takeout = nullptr);

// True when the name of the file at sourcePath, or else its folder's name,
// holds a date that fromName would take (range aside).
bool NameOrFolderHoldsDate(const char* sourcePath);
