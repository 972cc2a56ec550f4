// The walk through a TIFF structure to its capture date that every reader
// shares: JPEG's EXIF segment, HEIF's Exif item, PNG's eXIf chunk, CR3's
// CMT2 box and TIFF files themselves all hold one.
#pragma once

#include <cstdint>

#include "block_reader.h"
#include "media_date.h"

namespace media {

enum class TiffLayout {
  kExifInIfd0,  // IFD0 leads to the Exif IFD through tag 0x8769
  kExifFirst,   // the first directory is the Exif IFD itself (CR3's CMT2)
};

// Reads the TIFF structure whose header lies at start and which takes
// length bytes of the source: every stored position counts from start and
// must lie within those bytes. DateTimeOriginal (0x9003), else
// DateTimeDigitized (0x9004). Takes the standard headers in both byte
// orders and the variants of Panasonic (RW2) and Olympus (ORF) RAW files.
MediaDate WalkTiff(BlockReader& reader, uint64_t start, uint64_t length, TiffLayout layout);

}  // namespace media
