// Where a HEIF file's Exif item holds its TIFF structure, for the date
// reader and the Live Photo identifier alike.
#pragma once

#include <cstdint>

#include "block_reader.h"
#include "media_date.h"

namespace media {

// Finds the Exif item and its TIFF header: Found (with no date) and
// *tiffStart, *tiffLength set; else NoDate or Malformed with why.
MediaDate FindHeifExif(BlockReader& reader, uint64_t* tiffStart, uint64_t* tiffLength);

}  // namespace media
