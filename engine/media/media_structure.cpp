/*
 * Hands each kind to the walker of its container, CR3 sharing the movie's because both are built
 * of ISO boxes.
 */
#include "media_structure.h"

#include "structure_result.h"

namespace media {

Structure CheckStructure(MediaKind kind, MediaSource& source) {
  switch (kind) {
    case MediaKind::kJpeg: return CheckJpegStructure(source);
    case MediaKind::kHeif: return CheckHeifStructure(source);
    case MediaKind::kCr3:
    case MediaKind::kVideo: return CheckMovieStructure(source);
    case MediaKind::kPng: return CheckPngStructure(source);
    case MediaKind::kTiff: return CheckTiffStructure(source);
    case MediaKind::kNone: break;
  }
  // Offset 0, since nothing was read.
  return Broken("not a media file", 0);
}

}  // namespace media
