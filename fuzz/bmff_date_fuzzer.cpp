// Any bytes at all, read as an ISO base media file's by each reader of that
// family: HEIF, CR3 and video.
#include "media_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckMediaReader(data, size, media::ReadHeifDate);
  CheckMediaReader(data, size, media::ReadCr3Date);
  CheckMediaReader(data, size, media::ReadVideoDate);
  return 0;
}
