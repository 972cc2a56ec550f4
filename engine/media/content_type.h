// What a file is by its first bytes, whatever its name says: the type of
// media_kind.h that its bytes begin, for the readers to date it as what it
// is and the archive to name it so.
#pragma once

#include "media_kind.h"
#include "media_source.h"

namespace media {

// The listed type whose format the first bytes of source begin (its own
// archive extension's type: ".jpg" for a JPEG, ".tif" for a TIFF or a
// TIFF-based RAW, ".mov" for QuickTime, ...); nullptr for bytes of no kind
// the readers take, and for bytes that can't be read. *byFamilyAlone set
// when only the family is certain: an ISO file of a brand not listed (a
// HEIF or a movie), or a QuickTime file without ftyp.
const MediaType* ContentType(MediaSource& source, bool* byFamilyAlone = nullptr);

// True for the kinds of ISO base media files: HEIF, CR3, MP4 and QuickTime.
bool IsIsoKind(MediaKind kind);

}  // namespace media
