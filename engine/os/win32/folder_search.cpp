// The folder search on the Win32 side: listed whole with the wide calls,
// in the order the file system gives them, each entry by a name the
// engine's paths can hold, or marked as having none.
#include <windows.h>

#include <new>
#include <string>

#include "errors.h"
#include "folder_listing.h"
#include "owned_handle.h"
#include "path_text.h"
#include "test_settings.h"

namespace os {
namespace {

// A name of this entry that the engine can use in a path: the real name
// when the paths' text holds it exactly, else the short name. Callers tell
// dot-names by the leading dot alone, so such a name keeps it and the rest
// need not be exact. False when the entry has no usable name: *name then
// only shows it.
bool UsableName(const WIN32_FIND_DATAW& data, std::string* name) {
  if (PathTextFromWide(data.cFileName, name)) return true;
  if (data.cFileName[0] == L'.') {
    *name = ShownTextFromWide(data.cFileName);
    if (name->empty() || (*name)[0] != '.') *name = ".";
    return true;
  }
  if (ShortNamesTaken() && data.cAlternateFileName[0] != L'\0' && PathTextFromWide(data.cAlternateFileName, name)) {
    return true;
  }
  *name = ShownTextFromWide(data.cFileName);
  return false;
}

// A listing that ends for any reason but its last entry broke off.
bool BrokeOff(DWORD err) { return err != ERROR_NO_MORE_FILES && err != ERROR_FILE_NOT_FOUND; }

}  // namespace

bool FolderSearch::Start(const char* pattern, Error* error) {
  Close();
  std::wstring widePattern;
  if (!SystemWidePath(pattern, &widePattern)) {
    return Fail(error, SystemError(ERROR_NO_UNICODE_TRANSLATION, "cannot list", pattern));
  }
  WIN32_FIND_DATAW data;
  SearchHandle search(FindFirstFileW(widePattern.c_str(), &data));
  if (!search.ok()) {
    const DWORD err = GetLastError();
    return BrokeOff(err) ? Fail(error, SystemError(err, "cannot list", pattern)) : false;
  }
  state_.reset(new (std::nothrow) State);
  if (!state_) return Fail(error, SystemError(ERROR_NOT_ENOUGH_MEMORY, "cannot list", pattern));
  std::string name;
  do {
    if (!UsableName(data, &name)) state_->unreachable.push_back(state_->names.size());
    state_->names.push_back(name);
    // The attributes a path's lookup would answer, reparse points included.
    state_->kinds.push_back((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::kFolder : EntryKind::kOther);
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
