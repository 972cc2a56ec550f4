// The EXIF that ImageMagick and older tools keep in a PNG text chunk
// (tEXt, zTXt or iTXt) with the keyword "Raw profile type exif" (or
// "... APP1", in any letter case): a line with the profile's name, a line with its length in
// bytes, then the bytes in hex, "Exif\0\0" and a TIFF structure. zTXt and a
// compressed iTXt hold that text deflated (zlib).
#pragma once

#include "block_reader.h"
#include "media_date.h"
#include "png_chunk.h"

namespace media {

// True when chunk is a text chunk whose keyword names an EXIF profile.
bool IsExifTextChunk(BlockReader& reader, const PngChunk& chunk);

// The capture date of the EXIF profile in the text chunk.
MediaDate DateFromExifTextChunk(BlockReader& reader, const PngChunk& chunk);

}  // namespace media
