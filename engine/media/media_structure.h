// Whether a file's container structure is whole and lies within the file:
// the check that an archive's verification runs over every file it holds.
// JPEG's is read to its end-of-image marker; the containers (ISO boxes, PNG
// chunks, TIFF directories) are checked by walking their headers.
#pragma once

#include <cstdint>

#include "media_kind.h"
#include "media_source.h"

namespace media {

enum class StructureOutcome {
  kWhole,      // every part walked is whole and within the file
  kCutShort,   // the file ends inside a part: it was cut
  kMalformed,  // a part is not what its kind's structure allows
  kUnreadable, // the bytes could not be read
};

struct Structure {
  StructureOutcome outcome = StructureOutcome::kWhole;
  const char* problem = "";  // what is wrong, in a few words; "" when whole
  uint64_t offset = 0;       // where: the first byte of the part that is wrong

  bool Whole() const { return outcome == StructureOutcome::kWhole; }
};

// The check for kind; every check is bounded by the source's size and by
// fixed limits, and asks for at most 64 KiB in one read.
Structure CheckStructure(MediaKind kind, MediaSource& source);

Structure CheckJpegStructure(MediaSource& source);  // reads the file to its end of image
Structure CheckHeifStructure(MediaSource& source);
Structure CheckMovieStructure(MediaSource& source);  // video and CR3
Structure CheckPngStructure(MediaSource& source);
Structure CheckTiffStructure(MediaSource& source);  // TIFF and the TIFF-based RAW formats
Structure CheckRafStructure(MediaSource& source);
Structure CheckMrwStructure(MediaSource& source);
Structure CheckX3fStructure(MediaSource& source);
Structure CheckAviStructure(MediaSource& source);
Structure CheckWebpStructure(MediaSource& source);
Structure CheckMpegTsStructure(MediaSource& source);  // reads every packet's sync byte

}  // namespace media
