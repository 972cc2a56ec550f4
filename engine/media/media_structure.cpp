/*
 * Hands the source to the one structure check that fits its kind and returns that check's result
 * unchanged, reading no bytes itself.
 */
#include "media_structure.h"

#include "structure_result.h"

namespace media {

Structure CheckStructure(MediaKind kind, MediaSource& source) {
  switch (kind) {
    case MediaKind::kJpeg: return CheckJpegStructure(source);
    case MediaKind::kHeif: return CheckHeifStructure(source);
    // CR3 is built of ISO boxes like a movie, so both take the same walk.
    case MediaKind::kCr3:
    case MediaKind::kVideo: return CheckMovieStructure(source);
    case MediaKind::kPng: return CheckPngStructure(source);
    case MediaKind::kTiff: return CheckTiffStructure(source);
    case MediaKind::kRaf: return CheckRafStructure(source);
    case MediaKind::kMrw: return CheckMrwStructure(source);
    case MediaKind::kX3f: return CheckX3fStructure(source);
    case MediaKind::kAvi: return CheckAviStructure(source);
    case MediaKind::kWebp: return CheckWebpStructure(source);
    case MediaKind::kMpegTs: return CheckMpegTsStructure(source);
    case MediaKind::kNone: break;
  }
  // Only kNone or a value outside the enumeration gets here; without a default label, compilers
  // can warn when a new kind has no case.
  return Broken("not a media file", 0);
}

}  // namespace media
