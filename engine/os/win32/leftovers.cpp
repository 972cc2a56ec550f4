// Leftovers on the Win32 side: who made one (this machine, its processes),
// and their removal: a leftover is deleted through an exclusive open, which
// fails on a file a live writer holds with no sharing, so that one is left
// alone. A claim on a name (copy_owner.h) is closed while its copy lives,
// and is left, with the reservations another machine's runs left on a
// share, to be removed there: this side never makes a reservation (its
// rename refuses to replace on every file system).
#include <windows.h>

#include <string>

#include "copy_owner.h"
#include "os.h"
#include "owned_handle.h"
#include "path_text.h"

namespace os {

std::string SystemHostName() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = sizeof name;
  if (!GetComputerNameA(name, &size)) return std::string();
  return name;
}

unsigned long ThisProcessId() { return static_cast<unsigned long>(GetCurrentProcessId()); }

// Only a process that certainly does not exist is gone: one that can't be
// opened for want of rights is not.
bool ProcessIsGone(unsigned long process) {
  HANDLE opened = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(process));
  if (!opened) return GetLastError() == ERROR_INVALID_PARAMETER;
  const FileHandle held(opened);
  return WaitForSingleObject(held.get(), 0) == WAIT_OBJECT_0;
}

void PauseBriefly() { Sleep(5); }

bool TakeLeftover(const char*, const char*) { return false; }

bool RemoveReservation(const char*, const std::string&, uint64_t) { return false; }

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
