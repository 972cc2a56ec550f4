// This machine and its processes, as the judge of leftovers asks of them.
#include "copy_owner.h"

#include <windows.h>

#include "owned_handle.h"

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

}  // namespace os
