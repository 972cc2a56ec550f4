// Any bytes at all, read as a PNG file's: its EXIF may come from a text
// chunk's hex, deflated.
#include "media_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckMediaReader(data, size, media::ReadPngDate, true);
  return 0;
}
