// Any bytes at all, read for a Live Photo's content identifier as a JPEG's,
// a HEIF's and a movie's: no crash, reads of at most 64 KiB, and an
// identifier that is no longer than its limit and taken from the input.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "live_photo_id.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (media::MediaKind kind : {media::MediaKind::kJpeg, media::MediaKind::kHeif, media::MediaKind::kVideo}) {
    media::MemoryMediaSource source(data, size);
    const std::optional<std::string> id = media::ReadContentIdentifier(kind, source);
    if (source.LargestRead() > 64 * 1024) std::abort();
    if (!id) continue;
    if (id->empty() || id->size() > media::kMaxContentIdentifier) std::abort();
    if (std::string(reinterpret_cast<const char*>(data), size).find(*id) == std::string::npos) std::abort();
  }
  return 0;
}
