// Any bytes at all, read as an MPEG transport stream's; its MDPM date is
// BCD, written out as text.
#include "media_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckMediaReader(data, size, media::ReadMpegTsDate, true);
  return 0;
}
