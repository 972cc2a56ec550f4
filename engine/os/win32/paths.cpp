// Paths on the Win32 side: backslashes, the ANSI code page's double-byte
// characters, names compared as NTFS compares them, MAX_PATH characters.
#include <windows.h>
#include <shlwapi.h>

#include <cstring>
#include <string>
#include <vector>

#include "ansi_path.h"
#include "errors.h"
#include "owned_handle.h"

namespace os {

bool IsLeadByte(unsigned char c) { return IsDBCSLeadByte(c) != 0; }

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

namespace {

// "C:\" keeps its separator: "C:" alone names the drive's current folder.
bool IsDriveRoot(const std::string& path) { return path.size() == 3 && path[1] == ':'; }

}  // namespace

bool FullPath(const char* path, std::string* full, Error* error) {
  DWORD needed = GetFullPathNameA(path, 0, nullptr, nullptr);
  if (needed == 0) return Fail(error, SystemError(GetLastError(), "cannot resolve", path));
  std::vector<char> buffer(needed);
  DWORD length = GetFullPathNameA(path, needed, buffer.data(), nullptr);
  if (length == 0) return Fail(error, SystemError(GetLastError(), "cannot resolve", path));
  if (length >= needed) return Fail(error, SystemError(ERROR_INSUFFICIENT_BUFFER, "cannot resolve", path));
  full->assign(buffer.data(), length);
  // A trailing separator would double in the walker's child paths. Found by
  // a forward scan: a double-byte character's trail byte may read as '\\'.
  while (!IsDriveRoot(*full)) {
    const char* last = ansi_path::FindLast(full->c_str(), '\\');
    if (!last || last[1] != '\0') break;
    full->pop_back();
  }
  return true;
}

bool PathExists(const char* path) { return PathFileExistsA(path) != FALSE; }

// PathIsDirectoryA answers the folder's attribute bits, not TRUE.
bool IsFolder(const char* path) { return PathIsDirectoryA(path) != 0; }

bool CreateFolder(const char* path, Error* error) {
  if (CreateDirectoryA(path, nullptr)) return true;
  return Fail(error, SystemError(GetLastError(), "cannot make the folder", path));
}

bool GetFileSize(const char* path, uint64_t* size, Error* error) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) {
    return Fail(error, SystemError(GetLastError(), "cannot read the status of", path));
  }
  *size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return true;
}

bool GetFolderId(const char* path, FolderId* id, Error* error) {
  FileHandle folder(CreateFileA(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!folder.ok() || !GetFileInformationByHandle(folder.get(), &info)) {
    return Fail(error, SystemError(GetLastError(), "cannot read the status of", path));
  }
  if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return Fail(error, SystemError(ERROR_DIRECTORY, "cannot identify the folder", path));
  }
  id->volume = info.dwVolumeSerialNumber;
  id->index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

}  // namespace os
