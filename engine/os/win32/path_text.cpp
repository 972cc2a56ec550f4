#include "path_text.h"

#include <shlwapi.h>

#include <vector>

#include "os.h"
#include "test_settings.h"

namespace os {
namespace {

// wide in code page cp with flags into *text; *usedDefault (when given)
// tells whether a character had no form there.
bool Narrow(UINT cp, DWORD flags, const wchar_t* wide, std::string* text, BOOL* usedDefault) {
  int n = WideCharToMultiByte(cp, flags, wide, -1, nullptr, 0, nullptr, usedDefault);
  if (n <= 0) return false;
  std::vector<char> out(static_cast<size_t>(n));
  if (WideCharToMultiByte(cp, flags, wide, -1, out.data(), n, nullptr, usedDefault) != n) return false;
  text->assign(out.data(), static_cast<size_t>(n - 1));
  return true;
}

bool Widen(UINT cp, const char* text, std::wstring* wide) {
  int n = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
  if (n <= 0) return false;
  std::vector<wchar_t> out(static_cast<size_t>(n));
  if (MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, text, -1, out.data(), n) != n) return false;
  wide->assign(out.data(), static_cast<size_t>(n - 1));
  return true;
}

}  // namespace

#ifdef ZORVANE_UTF8_PATHS

// UTF-8: every character has its form, and no byte of a character's
// sequence is ever a separator or a period.
bool IsLeadByte(unsigned char) { return false; }

bool PathTextFromWide(const wchar_t* wide, std::string* text) {
  return Narrow(CP_UTF8, WC_ERR_INVALID_CHARS, wide, text, nullptr);
}

std::string ShownTextFromWide(const wchar_t* wide) {
  std::string text;
  return Narrow(CP_UTF8, 0, wide, &text, nullptr) ? text : std::string("?");
}

bool WideFromPathText(const char* text, std::wstring* wide) { return Widen(CP_UTF8, text, wide); }

namespace {

// The longest path the plain form takes everywhere: CreateDirectoryW's
// MAX_PATH less room for an 8.3 name.
constexpr size_t kPlainPathLimit = MAX_PATH - 12;
// The longest path the "\\?\" form takes, the terminator included.
constexpr size_t kLongPathSize = 32767;

bool HasLongPrefix(const std::wstring& path) { return path.compare(0, 4, L"\\\\?\\") == 0; }

}  // namespace

// Beyond the plain form's limit the path is made full first: the "\\?\"
// form is handed to the file system as it is, with no "." or ".." resolved
// and no '/' taken for a separator.
bool SystemWidePath(const char* path, std::wstring* wide) {
  if (!WideFromPathText(path, wide)) return false;
  if (wide->size() < kPlainPathLimit || HasLongPrefix(*wide)) return true;
  DWORD needed = GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
  if (needed == 0) return false;
  std::vector<wchar_t> full(needed);
  DWORD length = GetFullPathNameW(wide->c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return false;
  std::wstring plain(full.data(), length);
  if (HasLongPrefix(plain)) {
    *wide = plain;
  } else if (plain.compare(0, 2, L"\\\\") == 0) {
    *wide = L"\\\\?\\UNC\\" + plain.substr(2);  // a share: \\server\share\...
  } else {
    *wide = L"\\\\?\\" + plain;
  }
  return true;
}

bool SystemTakesPath(const char* path) {
  std::wstring wide;
  return SystemWidePath(path, &wide) && wide.size() < kLongPathSize;
}

HANDLE CreateFileAt(const char* path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  std::wstring wide;
  if (!SystemWidePath(path, &wide)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileW(wide.c_str(), access, share, nullptr, disposition, flags, nullptr);
}

BOOL CreateDirectoryAt(const char* path) {
  std::wstring wide;
  if (!SystemWidePath(path, &wide)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return FALSE;
  }
  return CreateDirectoryW(wide.c_str(), nullptr);
}

BOOL RemoveDirectoryAt(const char* path) {
  std::wstring wide;
  if (!SystemWidePath(path, &wide)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return FALSE;
  }
  return RemoveDirectoryW(wide.c_str());
}

BOOL GetFileAttributesExAt(const char* path, WIN32_FILE_ATTRIBUTE_DATA* data) {
  std::wstring wide;
  if (!SystemWidePath(path, &wide)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return FALSE;
  }
  return GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, data);
}

namespace {

// PathFileExistsW and PathIsDirectoryW stop at MAX_PATH: the attributes
// answer both at any length.
DWORD AttributesOf(const char* path) {
  std::wstring wide;
  return SystemWidePath(path, &wide) ? GetFileAttributesW(wide.c_str()) : INVALID_FILE_ATTRIBUTES;
}

}  // namespace

bool PathFileExistsAt(const char* path) { return AttributesOf(path) != INVALID_FILE_ATTRIBUTES; }

bool PathIsDirectoryAt(const char* path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

BOOL GetFullPathNameAt(const char* path, std::string* full) {
  std::wstring wide;
  if (!WideFromPathText(path, &wide)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return FALSE;
  }
  DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return FALSE;
  std::vector<wchar_t> buffer(needed);
  DWORD length = GetFullPathNameW(wide.c_str(), needed, buffer.data(), nullptr);
  if (length == 0) return FALSE;
  if (length >= needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  if (!PathTextFromWide(buffer.data(), full)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return FALSE;
  }
  return TRUE;
}

#else  // the ANSI code page

bool IsLeadByte(unsigned char c) { return IsDBCSLeadByte(c) != 0; }

// A UTF-8 code page holds every character but takes neither flag.
bool PathTextFromWide(const wchar_t* wide, std::string* text) {
  if (GetACP() == CP_UTF8) return Narrow(CP_ACP, WC_ERR_INVALID_CHARS, wide, text, nullptr);
  BOOL usedDefault = FALSE;
  return Narrow(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, text, &usedDefault) && !usedDefault;
}

std::string ShownTextFromWide(const wchar_t* wide) {
  std::string text;
  return Narrow(CP_ACP, GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS, wide, &text, nullptr) ? text
                                                                                                : std::string("?");
}

bool WideFromPathText(const char* text, std::wstring* wide) { return Widen(CP_ACP, text, wide); }

// The ANSI calls take fewer than MAX_PATH characters: so do the wide ones
// that this build makes on the same paths.
bool SystemWidePath(const char* path, std::wstring* wide) { return WideFromPathText(path, wide); }

// The ANSI calls turn a path into its wide form in a buffer of MAX_PATH
// characters, the terminator included.
bool SystemTakesPath(const char* path) {
  int n = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  return n > 0 && n <= MAX_PATH;
}

HANDLE CreateFileAt(const char* path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  return CreateFileA(path, access, share, nullptr, disposition, flags, nullptr);
}

BOOL CreateDirectoryAt(const char* path) { return CreateDirectoryA(path, nullptr); }

BOOL RemoveDirectoryAt(const char* path) { return RemoveDirectoryA(path); }

BOOL GetFileAttributesExAt(const char* path, WIN32_FILE_ATTRIBUTE_DATA* data) {
  return GetFileAttributesExA(path, GetFileExInfoStandard, data);
}

bool PathFileExistsAt(const char* path) { return PathFileExistsA(path) != FALSE; }

// PathIsDirectoryA answers the folder's attribute bits, not TRUE.
bool PathIsDirectoryAt(const char* path) { return PathIsDirectoryA(path) != 0; }

BOOL GetFullPathNameAt(const char* path, std::string* full) {
  DWORD needed = GetFullPathNameA(path, 0, nullptr, nullptr);
  if (needed == 0) return FALSE;
  std::vector<char> buffer(needed);
  DWORD length = GetFullPathNameA(path, needed, buffer.data(), nullptr);
  if (length == 0) return FALSE;
  if (length >= needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  full->assign(buffer.data(), length);
  return TRUE;
}

#endif

// A path's short form names the same file in characters any code page
// holds, where the volume keeps short names; it is taken only when it too
// is exact.
bool ExactPathText(const wchar_t* wide, std::string* text) {
  if (PathTextFromWide(wide, text)) return true;
  const DWORD needed = ShortNamesTaken() ? GetShortPathNameW(wide, nullptr, 0) : 0;
  if (needed > 0) {
    std::vector<wchar_t> shortForm(needed);
    const DWORD length = GetShortPathNameW(wide, shortForm.data(), needed);
    if (length > 0 && length < needed && PathTextFromWide(shortForm.data(), text)) return true;
  }
  *text = ShownTextFromWide(wide);
  return false;
}

}  // namespace os
