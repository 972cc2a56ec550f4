// Name reservations on the Win32 side: their age. This side never makes
// one (its rename refuses to replace on every file system), and leaves
// those another machine's runs left on a share to be removed there: they
// are passed over here.
#include <windows.h>

#include "copy_owner.h"

namespace os {

bool ModifiedAt(const char* path, uint64_t* seconds) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return false;
  // 100 ns steps since 1601, to seconds since 1970.
  const uint64_t ticks = (uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
  const uint64_t since1601 = ticks / 10000000u;
  constexpr uint64_t k1601To1970 = 11644473600u;
  if (since1601 < k1601To1970) return false;
  *seconds = since1601 - k1601To1970;
  return true;
}

bool ReclaimReservation(const char*, const std::string&) { return false; }

}  // namespace os
