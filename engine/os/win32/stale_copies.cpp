// Removing what killed copies left, on the Win32 side: a leftover is
// deleted through an exclusive open, which fails on a file a live writer
// holds with no sharing, so that one is left alone.
#include <windows.h>

#include <cstdio>

#include "os.h"
#include "owned_handle.h"

namespace os {

void RemoveStaleCopies(const char* folder) {
  char pattern[MAX_PATH];
  int n = std::snprintf(pattern, sizeof pattern, "%s\\%s", folder, CopyTempPattern().c_str());
  if (n < 0 || static_cast<size_t>(n) >= sizeof pattern) return;
  WIN32_FIND_DATAA data;
  SearchHandle search(FindFirstFileA(pattern, &data));
  if (!search.ok()) return;
  do {
    if (!IsCopyTempName(data.cFileName)) continue;
    char path[MAX_PATH];
    n = std::snprintf(path, sizeof path, "%s\\%s", folder, data.cFileName);
    if (n < 0 || static_cast<size_t>(n) >= sizeof path) continue;
    // Deleted as it is closed, when doomed goes.
    const FileHandle doomed(CreateFileA(path, DELETE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  } while (FindNextFileA(search.get(), &data));
}

}  // namespace os
