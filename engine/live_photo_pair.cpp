/*
 * Compares values already read; no file is opened here.
 */
#include "live_photo_pair.h"

bool WithinLivePhotoSpan(int64_t stillSeconds, int64_t movieSeconds) {
  // Either may come first: 100 and 103 pair, 100 and 104 don't.
  const int64_t apart = stillSeconds > movieSeconds ? stillSeconds - movieSeconds : movieSeconds - stillSeconds;
  return apart <= kLivePhotoSpan;
}

bool PairsAsLivePhoto(const std::string* stillId, const std::string* movieId, bool timesWithinSpan) {
  if (stillId && movieId) return *stillId == *movieId;
  return timesWithinSpan;
}
