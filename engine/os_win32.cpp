// Win32 side of the engine's seam: the ANSI calls the engine is specified
// against, with backslashes and the ANSI code page's double-byte characters.
// Where an ANSI call would quietly stand one name in for another (best-fit
// characters, cut paths), the wide call is made and its answer taken only
// when the code page holds it exactly.
#include "os.h"
#include "folder_listing.h"
#include "os_program_path.h"

#include <windows.h>
#include <shlwapi.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace os {
namespace {

// The longest path the wide calls give.
constexpr DWORD kWidePathSize = 32768;

// Room for any entry name in the ANSI code page, exact or not.
constexpr size_t kNameSize = 4 * MAX_PATH;

// The ANSI form of wide into out, only when it leads back to the very same
// text: no best-fit stand-ins, no default character. False also when it
// does not fit in size bytes.
bool ToAnsiExact(const wchar_t* wide, char* out, size_t size) {
  // A UTF-8 code page holds every character but takes neither flag.
  const bool utf8 = GetACP() == CP_UTF8;
  BOOL usedDefault = FALSE;
  int n = WideCharToMultiByte(CP_ACP, utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS, wide, -1, out,
                              static_cast<int>(size), nullptr, utf8 ? nullptr : &usedDefault);
  return n > 0 && !usedDefault;
}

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

// GetModuleFileNameA cuts a long path and best-fits characters that the
// code page lacks: either names another folder. Take the wide path, and its
// short form where the long one has no exact ANSI form; empty when neither
// has one. The program file does not move while it runs, so this is worked
// out once rather than for every path the engine builds.
const std::string& ExactProgramPath() {
  static const std::string path = [] {
    std::string exact;
    std::unique_ptr<wchar_t[]> wide(new (std::nothrow) wchar_t[kWidePathSize]);
    if (!wide) return exact;
    DWORD n = GetModuleFileNameW(nullptr, wide.get(), kWidePathSize);
    if (n == 0 || n >= kWidePathSize) return exact;
    char ansi[kWidePathSize];
    if (ToAnsiExact(wide.get(), ansi, sizeof ansi)) return exact.assign(ansi);
    n = GetShortPathNameW(wide.get(), wide.get(), kWidePathSize);
    if (n > 0 && n < kWidePathSize && ToAnsiExact(wide.get(), ansi, sizeof ansi)) exact.assign(ansi);
    return exact;
  }();
  return path;
}

}  // namespace

bool IsLeadByte(unsigned char c) { return IsDBCSLeadByte(c) != 0; }

bool GetProgramPath(char* buf, size_t size) {
  if (size == 0) return false;
  bool fits;
  if (TestProgramPath(buf, size, &fits)) return fits;
  const std::string& path = ExactProgramPath();
  if (path.empty() || path.size() >= size) {
    buf[0] = '\0';
    return false;
  }
  std::memcpy(buf, path.c_str(), path.size() + 1);
  return true;
}

// Compared as NTFS compares names: ordinal, upper-cased, on the wide form.
// Texts of MAX_PATH characters or more are compared byte for byte.
bool SamePath(const char* a, const char* b) {
  wchar_t wideA[MAX_PATH];
  wchar_t wideB[MAX_PATH];
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, a, -1, wideA, MAX_PATH) == 0 ||
      MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, b, -1, wideB, MAX_PATH) == 0) {
    return std::strcmp(a, b) == 0;
  }
  return CompareStringOrdinal(wideA, -1, wideB, -1, TRUE) == CSTR_EQUAL;
}

// The ANSI calls turn a path into its wide form in a buffer of MAX_PATH
// characters, the terminator included.
bool PathFits(const char* path) {
  int n = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  return n > 0 && n <= MAX_PATH;
}

bool PathExists(const char* path) { return PathFileExistsA(path) != FALSE; }

// PathIsDirectoryA answers the folder's attribute bits, not TRUE.
bool IsFolder(const char* path) { return PathIsDirectoryA(path) != 0; }

bool CreateFolder(const char* path) { return CreateDirectoryA(path, nullptr) != FALSE; }

ErrorKind LastErrorKind() {
  switch (GetLastError()) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ErrorKind::kDiskFull;
    case ERROR_WRITE_PROTECT: return ErrorKind::kReadOnly;
    default: return ErrorKind::kOther;
  }
}

// A listing that ends for any reason but its last entry broke off.
static bool ListingBrokeOff() {
  DWORD err = GetLastError();
  return err != ERROR_NO_MORE_FILES && err != ERROR_FILE_NOT_FOUND;
}

// Listed with the wide calls, keeping the entries that have a usable name,
// in the order the file system gives them.
bool FolderSearch::Start(const char* pattern) {
  Close();
  failed_ = false;
  error_.clear();
  wchar_t widePattern[MAX_PATH];
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, pattern, -1, widePattern, MAX_PATH) == 0) {
    Fail();
    return false;
  }
  WIN32_FIND_DATAW data;
  HANDLE handle = FindFirstFileW(widePattern, &data);
  if (handle == INVALID_HANDLE_VALUE) {
    if (ListingBrokeOff()) Fail();
    return false;
  }
  state_.reset(new (std::nothrow) State);
  if (!state_) {
    FindClose(handle);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    Fail();
    return false;
  }
  char name[kNameSize];
  do {
    if (UsableName(data, name)) state_->names.emplace_back(name);
  } while (FindNextFileW(handle, &data));
  if (ListingBrokeOff()) Fail();
  FindClose(handle);
  if (state_->names.empty()) {
    Close();
    return false;
  }
  return true;
}

}  // namespace os
