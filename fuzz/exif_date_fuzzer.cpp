// Any bytes at all, read as a file's: the reader must come back with no
// crash, leak or large allocation, and a date only from what it took last.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "byte_source.h"
#include "exif_date.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryByteSource source(data, size);
  CExifDate date(source);
  if (date.m_bFound) {
    // The date is the last 19 bytes taken: nothing behind them was read.
    size_t end = source.Consumed();
    if (end < 12 + 8 + 19 || date.m_szDate[19] != '\0' || std::memcmp(date.m_szDate, data + end - 19, 19) != 0) {
      std::abort();
    }
  }
  return 0;
}
