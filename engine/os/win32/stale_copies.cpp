// Removing what killed copies left, on the Win32 side: a leftover is
// deleted through an exclusive open, which fails on a file a live writer
// holds with no sharing, so that one is left alone. A claim on a name
// (copy_owner.h) is closed while its copy lives, and left to the judge of
// its reservation.
#include <windows.h>

#include <string>

#include "copy_owner.h"
#include "os.h"
#include "owned_handle.h"
#include "path_text.h"

namespace os {

void RemoveStaleCopies(const char* folder) {
  const std::string pattern = std::string(folder) + '\\' + CopyTempPattern();
  std::wstring widePattern;
  if (!SystemTakesPath(pattern.c_str()) || !SystemWidePath(pattern.c_str(), &widePattern)) return;
  WIN32_FIND_DATAW data;
  SearchHandle search(FindFirstFileW(widePattern.c_str(), &data));
  if (!search.ok()) return;
  std::string name;
  do {
    std::string target;
    if (!PathTextFromWide(data.cFileName, &name) || !IsCopyTempName(name.c_str())) continue;
    if (ReadClaimTarget(name, &target)) continue;
    const std::string path = std::string(folder) + '\\' + name;
    if (!SystemTakesPath(path.c_str())) continue;
    // Deleted as it is closed, when doomed goes.
    const FileHandle doomed(CreateFileAt(path.c_str(), DELETE, 0, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE));
  } while (FindNextFileW(search.get(), &data));
}

}  // namespace os
