// The folder search on the Win32 side: listed whole with the wide calls,
// keeping the entries that have a usable name, in the order the file
// system gives them.
#include <windows.h>

#include <cstring>
#include <new>

#include "ansi_text.h"
#include "errors.h"
#include "folder_listing.h"
#include "owned_handle.h"

namespace os {
namespace {

// Room for any entry name in the ANSI code page, exact or not.
constexpr size_t kNameSize = 4 * MAX_PATH;

// A name of this entry that the engine can use in an ANSI path: the real
// name when the code page holds it, else the short name. Callers tell
// dot-names by the leading dot alone, so such a name keeps it and the rest
// need not be exact. False when the entry has no usable name.
bool UsableName(const WIN32_FIND_DATAW& data, char (&name)[kNameSize]) {
  if (ToAnsiExact(data.cFileName, name, MAX_PATH)) return true;
  if (data.cFileName[0] == L'.') {
    if (WideCharToMultiByte(CP_ACP, 0, data.cFileName, -1, name, kNameSize, nullptr, nullptr) == 0) {
      std::strcpy(name, ".");
    }
    return true;
  }
  return data.cAlternateFileName[0] != L'\0' && ToAnsiExact(data.cAlternateFileName, name, MAX_PATH);
}

// A listing that ends for any reason but its last entry broke off.
bool BrokeOff(DWORD err) { return err != ERROR_NO_MORE_FILES && err != ERROR_FILE_NOT_FOUND; }

}  // namespace

bool FolderSearch::Start(const char* pattern, Error* error) {
  Close();
  wchar_t widePattern[MAX_PATH];
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, pattern, -1, widePattern, MAX_PATH) == 0) {
    return Fail(error, SystemError(GetLastError(), "cannot list", pattern));
  }
  WIN32_FIND_DATAW data;
  SearchHandle search(FindFirstFileW(widePattern, &data));
  if (!search.ok()) {
    const DWORD err = GetLastError();
    return BrokeOff(err) ? Fail(error, SystemError(err, "cannot list", pattern)) : false;
  }
  state_.reset(new (std::nothrow) State);
  if (!state_) return Fail(error, SystemError(ERROR_NOT_ENOUGH_MEMORY, "cannot list", pattern));
  char name[kNameSize];
  do {
    if (UsableName(data, name)) state_->names.emplace_back(name);
  } while (FindNextFileW(search.get(), &data));
  const DWORD err = GetLastError();
  if (BrokeOff(err)) Fail(error, SystemError(err, "cannot list", pattern));
  if (state_->names.empty()) {
    Close();
    return false;
  }
  return true;
}

}  // namespace os
