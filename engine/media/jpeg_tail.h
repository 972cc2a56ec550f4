// Whether a JPEG's bytes end where its image does, judged by one read of
// its last block: a file cut short (a card pulled out during a write, a
// transfer broken off) ends inside its image data, which never holds the
// end-of-image marker FF D9. Bytes behind the marker (padding, a phone's
// trailer) are allowed. The structure check reads the whole stream; this
// is its quick forerunner, for the filing.
#pragma once

#include "media_source.h"

namespace media {

// True when the last block of source (at most 64 KiB, read at once) holds
// no end-of-image marker; false for a file that holds one there, or that
// can't be read.
bool JpegCutShort(MediaSource& source);

// True when the JPEG stream that begins the file, walked segment by
// segment and through its scans, ends without its end-of-image marker (or
// breaks): the check for a file JpegCutShort doubts, since a motion photo
// carries its movie behind its image. Reads the image, block by block, up
// to its end, and nothing behind it; false when it can't be read.
bool JpegStreamEndsInside(MediaSource& source);

}  // namespace media
