// Where a JPEG's EXIF record lies: the first APP1 segment that holds one,
// wherever it stands among the segments from the start-of-image marker to
// the image data (JFIF's APP0, ICC's APP2, comments and others come first in
// the files that editors write).
#pragma once

#include <cstdint>

#include "block_reader.h"

namespace media {

enum class JpegExifOutcome {
  kFound,      // the record's TIFF header is at offset, length bytes long
  kNone,       // the segments are whole up to the image data, none with EXIF
  kMalformed,  // the segments break before the image data
};

struct JpegExifSegment {
  JpegExifOutcome outcome = JpegExifOutcome::kNone;
  const char* reason = "";  // for kNone and kMalformed: why, in a few words
  uint64_t offset = 0;
  uint64_t length = 0;
};

JpegExifSegment FindJpegExifSegment(BlockReader& reader);

}  // namespace media
