// Any bytes at all, read as each non-TIFF RAW's: RAF, MRW and X3F.
#include "media_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckMediaReader(data, size, media::ReadRafDate);
  CheckMediaReader(data, size, media::ReadMrwDate);
  CheckMediaReader(data, size, media::ReadX3fDate);
  return 0;
}
