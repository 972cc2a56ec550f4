// The metadata file Google Takeout writes beside each photo and video
// (NAME.json, NAME.supplemental-metadata.json): its capture time,
// photoTakenTime.timestamp, in seconds since 1970 UTC. creationTime is the
// upload's time and is never taken.
#pragma once

#include <cstddef>
#include <cstdint>

namespace media {

// Takeout's files are a few hundred bytes; far larger is no such file.
constexpr size_t kMaxTakeoutJsonSize = 1024 * 1024;

enum class TakeoutJsonOutcome {
  kTaken,      // seconds holds photoTakenTime.timestamp
  kNoTime,     // the JSON parses, and holds no usable photoTakenTime
  kMalformed,  // not a JSON text
};

struct TakeoutJson {
  TakeoutJsonOutcome outcome = TakeoutJsonOutcome::kNoTime;
  int64_t seconds = 0;
  const char* reason = "";  // for kNoTime and kMalformed: why, in a few words
};

// Parses the whole of data (size bytes, at most kMaxTakeoutJsonSize) as
// JSON, nested at most 64 deep, and reads the top-level object's
// photoTakenTime.timestamp: a string of decimal digits or a whole number.
// Pure: reads nothing but data.
TakeoutJson ParseTakeoutJson(const char* data, size_t size);

}  // namespace media
