// How the readers build their results.
#pragma once

#include <cstring>

#include "media_date.h"

namespace media {

inline MediaDate NoDate(const char* reason) {
  MediaDate date;
  date.reason = reason;
  return date;
}

inline MediaDate Malformed(const char* reason) {
  MediaDate date;
  date.outcome = DateOutcome::kMalformed;
  date.reason = reason;
  return date;
}

// text holds at least 19 bytes; they are taken as they are.
inline MediaDate Found(DateSource source, const char* text) {
  MediaDate date;
  date.outcome = DateOutcome::kFound;
  date.source = source;
  std::memcpy(date.text, text, 19);
  date.text[19] = '\0';
  return date;
}

}  // namespace media
