// Any bytes at all, read for the camera that made them as a JPEG's, a
// HEIF's and a TIFF's: no crash, reads of at most 64 KiB, and texts no longer than
// their limit, each taken from the input.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "camera_identity.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  for (media::MediaKind kind : {media::MediaKind::kJpeg, media::MediaKind::kHeif, media::MediaKind::kTiff}) {
    media::MemoryMediaSource source(data, size);
    const media::CameraIdentity identity = media::ReadCameraIdentity(kind, source);
    if (source.LargestRead() > 64 * 1024) std::abort();
    for (const std::string* text : {&identity.make, &identity.model, &identity.serial}) {
      if (text->size() > media::kMaxCameraText) std::abort();
      if (!text->empty() && input.find(*text) == std::string::npos) std::abort();
    }
  }
  return 0;
}
