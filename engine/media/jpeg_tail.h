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

}  // namespace media
