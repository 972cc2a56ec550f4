// PNG: the eXIf chunk, which may stand before or after the image data. The
// chunks are walked from the signature to the first IDAT; the few before
// the image data are small. Writers that put eXIf behind the image data put
// it just before IEND, so at the first IDAT the file's last block is looked
// at for an eXIf that is certainly a chunk (CRC right, chaining to IEND at
// the end of the file): a few reads whatever the size of the image data.
// Without one, the walk goes on to IEND as before, and gives the same
// answer as ever; only a file whose chain is broken somewhere in the image
// data but whose last block holds a whole eXIf...IEND is now dated, where
// the walk alone finds it malformed. The walk compares no CRC: a wrong one
// tells a byte changed, not whether the date was among them.
#include <cstring>

#include "date_result.h"
#include "png_chunk.h"
#include "png_tail.h"
#include "png_text_exif.h"
#include "tiff_walk.h"

namespace media {

namespace {

// Some early writers kept JPEG's "Exif\0\0" in front of the TIFF header.
MediaDate DateFromExifChunk(BlockReader& reader, const PngChunk& chunk) {
  return WalkExifRecord(reader, chunk.data, chunk.length);
}

}  // namespace

MediaDate ReadPngDate(MediaSource& source) {
  BlockReader reader(source);
  if (!HasPngSignature(reader)) return Malformed("no PNG signature");
  uint64_t position = kPngSignatureSize;
  bool tailLookedAt = false;
  for (int i = 0; i < kMaxPngChunks; ++i) {
    PngChunk chunk;
    PngChunkRead read = ReadPngChunk(reader, position, &chunk);
    if (read == PngChunkRead::kHeaderCut) return Malformed("PNG chunk broken off");
    if (read != PngChunkRead::kWhole) return Malformed("PNG chunk runs past the end of the file");
    if (std::memcmp(chunk.type, "IEND", 4) == 0) return NoDate("no eXIf chunk or EXIF text chunk");
    if (std::memcmp(chunk.type, "eXIf", 4) == 0) return DateFromExifChunk(reader, chunk);
    if (IsExifTextChunk(reader, chunk)) return DateFromExifTextChunk(reader, chunk);
    if (!tailLookedAt && std::memcmp(chunk.type, "IDAT", 4) == 0) {
      tailLookedAt = true;
      PngChunk exif;
      if (FindExifBeforeIend(reader, chunk.End(), &exif)) return DateFromExifChunk(reader, exif);
    }
    position = chunk.End();
  }
  return Malformed("too many PNG chunks");
}

}  // namespace media
