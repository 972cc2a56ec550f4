// Any bytes at all, read as a JPEG file's.
#include "media_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckMediaReader(data, size, media::ReadJpegDate);
  return 0;
}
