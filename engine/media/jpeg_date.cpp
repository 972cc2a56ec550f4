// JPEG: the TIFF structure of the EXIF segment, wherever it stands before
// the image data.
#include <cstdint>

#include "block_reader.h"
#include "date_result.h"
#include "jpeg_exif_segment.h"
#include "tiff_walk.h"

namespace media {

MediaDate ReadJpegDate(MediaSource& source) {
  BlockReader reader(source);
  return ReadEmbeddedJpegDate(reader, 0, reader.Size());
}

MediaDate ReadEmbeddedJpegDate(BlockReader& reader, uint64_t start, uint64_t length) {
  const uint64_t end = length > UINT64_MAX - start ? UINT64_MAX : start + length;
  const JpegExifSegment exif = FindJpegExifSegment(reader, start, end);
  switch (exif.outcome) {
    case JpegExifOutcome::kFound: return WalkTiff(reader, exif.offset, exif.length, TiffLayout::kExifInIfd0);
    case JpegExifOutcome::kNone: return NoDate(exif.reason);
    case JpegExifOutcome::kMalformed: break;
  }
  return Malformed(exif.reason);
}

}  // namespace media
