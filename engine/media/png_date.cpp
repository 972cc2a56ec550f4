// PNG: the eXIf chunk, which may stand before or after the image data; the
// chunks are walked from the signature to IEND.
#include <cstring>

#include "block_reader.h"
#include "date_result.h"
#include "tiff_walk.h"

namespace media {

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Image data comes in chunks of a few KiB; with 64 KiB each this allows
// images of some GiB, and a file of nothing but empty chunks ends first.
constexpr int kMaxChunks = 1 << 16;
// The PNG rule: no chunk is longer.
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF;

}  // namespace

MediaDate ReadPngDate(MediaSource& source) {
  BlockReader reader(source);
  unsigned char signature[sizeof kSignature];
  if (!reader.Read(0, signature, sizeof signature) || std::memcmp(signature, kSignature, sizeof signature) != 0) {
    return Malformed("no PNG signature");
  }
  uint64_t position = sizeof signature;
  for (int chunk = 0; chunk < kMaxChunks; ++chunk) {
    unsigned char head[8];
    if (!reader.Read(position, head, sizeof head)) return Malformed("PNG chunk broken off");
    uint32_t length = Be32(head);
    // Length, type, data and CRC all within the file.
    if (length > kMaxChunkLength || !BlockReader::Within(position, uint64_t{12} + length, 0, reader.Size())) {
      return Malformed("PNG chunk runs past the end of the file");
    }
    uint64_t data = position + 8;
    if (std::memcmp(head + 4, "IEND", 4) == 0) return NoDate("no eXIf chunk");
    if (std::memcmp(head + 4, "eXIf", 4) == 0) {
      // Some early writers kept JPEG's "Exif\0\0" in front of the TIFF header.
      static const char kExifId[6] = {'E', 'x', 'i', 'f', '\0', '\0'};
      char id[sizeof kExifId];
      if (length >= sizeof id && reader.Read(data, id, sizeof id) && std::memcmp(id, kExifId, sizeof id) == 0) {
        return WalkTiff(reader, data + sizeof id, length - sizeof id, TiffLayout::kExifInIfd0);
      }
      return WalkTiff(reader, data, length, TiffLayout::kExifInIfd0);
    }
    position = data + length + 4;
  }
  return Malformed("too many PNG chunks");
}

}  // namespace media
