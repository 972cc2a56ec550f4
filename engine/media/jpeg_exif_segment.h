// Where a JPEG's EXIF record lies: the first APP1 segment that holds one,
// wherever it stands among the segments from the start-of-image marker to
// the image data (JFIF's APP0, ICC's APP2, comments and others come first in
// the files that editors write).
#pragma once

#include <cstdint>

#include "block_reader.h"
#include "media_date.h"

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

// The segment of the JPEG that begins at start and lies within
// [start, end): the whole source, or an image embedded in another kind.
JpegExifSegment FindJpegExifSegment(BlockReader& reader, uint64_t start = 0, uint64_t end = UINT64_MAX);

// The capture date of the JPEG embedded at start, length bytes long (a
// RAW's preview, an MPO's first image), by its EXIF segment.
MediaDate ReadEmbeddedJpegDate(BlockReader& reader, uint64_t start, uint64_t length);

}  // namespace media
