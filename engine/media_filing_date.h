// The capture date of a file of any media kind, read for the filing
// through the one open of its source.
#pragma once

#include <string>

#include "filing_observer.h"
#include "media_date.h"
#include "media_kind.h"

namespace os {
class SourceFile;
}

struct MediaFilingDate {
  bool found = false;
  char text[20] = {};  // "YYYY:MM:DD HH:MM:SS" when found
  const media::MediaType* type = nullptr;  // nullptr: not a media name
  media::DateSource source = media::DateSource::kNone;
  // When not found: the outcome (passed over or failed), why, and what was found.
  FilingOutcome outcome = FilingOutcome::kPassedOver;
  FilingReason reason = FilingReason::kNone;
  std::string detail;
};

// Opens source from sourcePath when its name is a media name, and reads its
// date with its kind's reader; with fromName, a file whose inside holds no
// usable date (none, or one out of range) takes its name's date and time.
MediaFilingDate ReadMediaFilingDate(const char* sourcePath, os::SourceFile& source, bool fromName);
