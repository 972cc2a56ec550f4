// Writers that put eXIf behind the image data put it just before IEND, at
// the end of the file: there it is found from the file's last block alone,
// instead of walking chunks through megabytes of image data.
#pragma once

#include <cstdint>

#include "png_chunk.h"

namespace media {

// The eXIf chunk, starting at notBefore or later, that is certainly a chunk:
// within the last block, its CRC right, and the chunks behind it chaining to
// an IEND of length 0 that ends where the file ends. Candidates are tried
// from the end backwards. False when none is; the caller then walks.
bool FindExifBeforeIend(BlockReader& reader, uint64_t notBefore, PngChunk* exif);

}  // namespace media
