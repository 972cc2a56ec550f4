// Any bytes at all, read for their zone clues as a JPEG's, a HEIF's and a movie's: no
// crash, reads of at most 64 KiB, an offset of some zone, texts no longer
// than their limit, and a wall-clock time of 19 characters where one is.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "zone_clues.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (media::MediaKind kind : {media::MediaKind::kJpeg, media::MediaKind::kHeif, media::MediaKind::kVideo}) {
    media::MemoryMediaSource source(data, size);
    const media::ZoneClues clues = media::ReadZoneClues(kind, source);
    if (source.LargestRead() > 64 * 1024) std::abort();
    if (clues.hasOffset && (clues.offsetSeconds < -15 * 3600 || clues.offsetSeconds > 15 * 3600)) std::abort();
    if (clues.device.make.size() > 64 || clues.device.model.size() > 64 || clues.device.serial.size() > 64) std::abort();
    if (clues.hasWallClock && std::strlen(clues.wallClock) != 19) std::abort();
  }
  return 0;
}
