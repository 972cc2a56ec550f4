// Movies whose camera writes its own wall-clock time into the movie header,
// where the format wants UTC: the header's time is then the time of day the
// camera showed, and is named as it stands. Told by what the file holds, a
// box of the maker's in moov/udta, from one table.
#pragma once

#include "bmff_box.h"

namespace media {

// The maker whose box stands in moov's udta (udta: that box), or nullptr.
const char* WallClockMaker(BlockReader& reader, const Box& udta);

}  // namespace media
