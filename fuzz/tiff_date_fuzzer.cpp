// Any bytes at all, read as a TIFF or TIFF-based RAW file's.
#include "media_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckMediaReader(data, size, media::ReadTiffDate);
  return 0;
}
