// PNG: the eXIf chunk, which may stand before or after the image data; the
// chunks are walked from the signature to IEND.
#include <cstring>

#include "date_result.h"
#include "png_chunk.h"
#include "tiff_walk.h"

namespace media {

MediaDate ReadPngDate(MediaSource& source) {
  BlockReader reader(source);
  if (!HasPngSignature(reader)) return Malformed("no PNG signature");
  uint64_t position = kPngSignatureSize;
  for (int i = 0; i < kMaxPngChunks; ++i) {
    PngChunk chunk;
    PngChunkRead read = ReadPngChunk(reader, position, &chunk);
    if (read == PngChunkRead::kHeaderCut) return Malformed("PNG chunk broken off");
    if (read != PngChunkRead::kWhole) return Malformed("PNG chunk runs past the end of the file");
    if (std::memcmp(chunk.type, "IEND", 4) == 0) return NoDate("no eXIf chunk");
    if (std::memcmp(chunk.type, "eXIf", 4) == 0) {
      // Some early writers kept JPEG's "Exif\0\0" in front of the TIFF header.
      static const char kExifId[6] = {'E', 'x', 'i', 'f', '\0', '\0'};
      char id[sizeof kExifId];
      if (chunk.length >= sizeof id && reader.Read(chunk.data, id, sizeof id) &&
          std::memcmp(id, kExifId, sizeof id) == 0) {
        return WalkTiff(reader, chunk.data + sizeof id, chunk.length - sizeof id, TiffLayout::kExifInIfd0);
      }
      return WalkTiff(reader, chunk.data, chunk.length, TiffLayout::kExifInIfd0);
    }
    position = chunk.End();
  }
  return Malformed("too many PNG chunks");
}

}  // namespace media
