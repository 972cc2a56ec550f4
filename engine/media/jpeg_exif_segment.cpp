/*
 * Walks a JPEG's marker segments from its start-of-image marker and gives the place of the first
 * EXIF record's TIFF data. Each turn of the loop passes any fill bytes, reads one marker, then
 * steps over its segment by the declared length. It ends at the record, at the image data, at a
 * broken segment or at the segment limit. Offsets count from the start of the source, not of the
 * JPEG, so a caller can hand them to a reader of the same source.
 */
#include "jpeg_exif_segment.h"

#include <cstring>

#include "jpeg_stream_scan.h"

namespace media {

namespace {

constexpr unsigned char kApp1 = 0xE1;
constexpr unsigned char kStartOfScan = 0xDA;
constexpr unsigned char kEndOfImage = 0xD9;
// Files hold a dozen segments before the image data; more is damage.
constexpr int kMaxSegments = 256;
// Fill bytes (FF) that may stand in front of a marker.
constexpr int kMaxFill = 64;

JpegExifSegment Missing(JpegExifOutcome outcome, const char* reason) {
  JpegExifSegment segment;
  segment.outcome = outcome;
  segment.reason = reason;
  return segment;
}

}  // namespace

JpegExifSegment FindJpegExifSegment(BlockReader& reader, uint64_t start, uint64_t end) {
  // The default end is UINT64_MAX, so it is cut to the source's size before the range checks rely
  // on it.
  if (end > reader.Size()) end = reader.Size();
  unsigned char soi[2];
  if (start > end || end - start < sizeof soi || !reader.Read(start, soi, sizeof soi) || soi[0] != 0xFF || soi[1] != 0xD8) {
    return Missing(JpegExifOutcome::kMalformed, "no JPEG start-of-image marker");
  }
  uint64_t position = start + 2;
  for (int segment = 0; segment < kMaxSegments; ++segment) {
    unsigned char marker[2];
    int fill = 0;
    // Moves on one byte at a time, so that in FF FF E1 the second FF is read again as the marker's
    // first byte.
    do {
      if (!BlockReader::Within(position, sizeof marker, start, end) || !reader.Read(position, marker, sizeof marker) ||
          marker[0] != 0xFF) {
        return Missing(JpegExifOutcome::kMalformed, "JPEG segment broken off");
      }
      ++position;
    } while (marker[1] == 0xFF && ++fill < kMaxFill);
    ++position;  // now behind the marker byte
    if (marker[1] == 0xFF) return Missing(JpegExifOutcome::kMalformed, "JPEG segment broken off");
    if (marker[1] == kStartOfScan || marker[1] == kEndOfImage) {
      return Missing(JpegExifOutcome::kNone, "no EXIF segment before the image data");
    }
    if (JpegMarkerStandsAlone(marker[1])) continue;

    unsigned char lengthBytes[2];
    if (!BlockReader::Within(position, sizeof lengthBytes, start, end) ||
        !reader.Read(position, lengthBytes, sizeof lengthBytes)) {
      return Missing(JpegExifOutcome::kMalformed, "JPEG segment broken off");
    }
    uint16_t length = Be16(lengthBytes);
    // The length counts its own two bytes; a smaller one would leave the walk inside the length
    // field.
    if (length < 2 || !BlockReader::Within(position, length, start, end)) {
      return Missing(JpegExifOutcome::kMalformed, "JPEG segment runs past the end of the file");
    }
    static const char kExifId[6] = {'E', 'x', 'i', 'f', '\0', '\0'};
    char id[sizeof kExifId];
    if (marker[1] == kApp1 && length >= 2 + sizeof id && reader.Read(position + 2, id, sizeof id) &&
        std::memcmp(id, kExifId, sizeof id) == 0) {
      JpegExifSegment found;
      found.outcome = JpegExifOutcome::kFound;
      // With a length of 34, the TIFF data begins 8 bytes behind position and is 26 bytes long.
      found.offset = position + 2 + sizeof id;
      found.length = length - 2 - sizeof id;
      return found;
    }
    position += length;
  }
  return Missing(JpegExifOutcome::kMalformed, "too many JPEG segments");
}

}  // namespace media
