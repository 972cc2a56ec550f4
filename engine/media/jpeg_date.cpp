// JPEG: the segments from the start-of-image marker to the image data, for
// the first APP1 segment that holds an EXIF record, wherever it stands
// among them (JFIF's APP0, ICC's APP2, comments and others come first in
// the files that editors write).
#include <cstring>

#include "block_reader.h"
#include "date_result.h"
#include "jpeg_stream_scan.h"
#include "tiff_walk.h"

namespace media {

namespace {

constexpr unsigned char kApp1 = 0xE1;
constexpr unsigned char kStartOfScan = 0xDA;
constexpr unsigned char kEndOfImage = 0xD9;
// Files hold a dozen segments before the image data; more is damage.
constexpr int kMaxSegments = 256;
// Fill bytes (FF) that may stand in front of a marker.
constexpr int kMaxFill = 64;

}  // namespace

MediaDate ReadJpegDate(MediaSource& source) {
  BlockReader reader(source);
  unsigned char soi[2];
  if (!reader.Read(0, soi, sizeof soi) || soi[0] != 0xFF || soi[1] != 0xD8) {
    return Malformed("no JPEG start-of-image marker");
  }
  uint64_t position = 2;
  for (int segment = 0; segment < kMaxSegments; ++segment) {
    unsigned char marker[2];
    int fill = 0;
    do {
      if (!reader.Read(position, marker, sizeof marker) || marker[0] != 0xFF) {
        return Malformed("JPEG segment broken off");
      }
      ++position;
    } while (marker[1] == 0xFF && ++fill < kMaxFill);
    ++position;  // now behind the marker byte
    if (marker[1] == 0xFF) return Malformed("JPEG segment broken off");
    if (marker[1] == kStartOfScan || marker[1] == kEndOfImage) return NoDate("no EXIF segment before the image data");
    if (JpegMarkerStandsAlone(marker[1])) continue;

    unsigned char lengthBytes[2];
    if (!reader.Read(position, lengthBytes, sizeof lengthBytes)) return Malformed("JPEG segment broken off");
    uint16_t length = Be16(lengthBytes);
    if (length < 2 || !BlockReader::Within(position, length, 0, reader.Size())) {
      return Malformed("JPEG segment runs past the end of the file");
    }
    static const char kExifId[6] = {'E', 'x', 'i', 'f', '\0', '\0'};
    char id[sizeof kExifId];
    if (marker[1] == kApp1 && length >= 2 + sizeof id && reader.Read(position + 2, id, sizeof id) &&
        std::memcmp(id, kExifId, sizeof id) == 0) {
      return WalkTiff(reader, position + 2 + sizeof id, length - 2 - sizeof id, TiffLayout::kExifInIfd0);
    }
    position += length;
  }
  return Malformed("too many JPEG segments");
}

}  // namespace media
