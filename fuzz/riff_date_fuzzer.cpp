// Any bytes at all, read as a RIFF file's by each reader of that family:
// WebP, and AVI (whose IDIT text is rewritten as a date).
#include "media_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckMediaReader(data, size, media::ReadWebpDate);
  CheckMediaReader(data, size, media::ReadAviDate, true);
  return 0;
}
