// JPEG: the TIFF structure of the EXIF segment, wherever it stands before
// the image data.
#include "block_reader.h"
#include "date_result.h"
#include "jpeg_exif_segment.h"
#include "tiff_walk.h"

namespace media {

MediaDate ReadJpegDate(MediaSource& source) {
  BlockReader reader(source);
  const JpegExifSegment exif = FindJpegExifSegment(reader);
  switch (exif.outcome) {
    case JpegExifOutcome::kFound: return WalkTiff(reader, exif.offset, exif.length, TiffLayout::kExifInIfd0);
    case JpegExifOutcome::kNone: return NoDate(exif.reason);
    case JpegExifOutcome::kMalformed: break;
  }
  return Malformed(exif.reason);
}

}  // namespace media
