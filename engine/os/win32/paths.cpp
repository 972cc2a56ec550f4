// Paths on the Win32 side: backslashes, double-byte characters where the
// paths' text is the ANSI code page, names compared as NTFS compares them,
// as long as the system's calls take them (path_text.h).
#include <windows.h>

#include <cstring>
#include <string>

#include "ansi_path.h"
#include "errors.h"
#include "owned_handle.h"
#include "path_text.h"

namespace os {

// Compared as NTFS compares names: ordinal, upper-cased, on the wide form.
// Texts that are not valid are compared byte for byte.
bool SamePath(const char* a, const char* b) {
  std::wstring wideA;
  std::wstring wideB;
  if (!WideFromPathText(a, &wideA) || !WideFromPathText(b, &wideB)) return std::strcmp(a, b) == 0;
  return CompareStringOrdinal(wideA.c_str(), static_cast<int>(wideA.size()), wideB.c_str(),
                              static_cast<int>(wideB.size()), TRUE) == CSTR_EQUAL;
}

bool PathFits(const char* path) { return SystemTakesPath(path); }

namespace {

// "C:\" keeps its separator: "C:" alone names the drive's current folder.
bool IsDriveRoot(const std::string& path) { return path.size() == 3 && path[1] == ':'; }

}  // namespace

bool FullPath(const char* path, std::string* full, Error* error) {
  if (!GetFullPathNameAt(path, full)) return Fail(error, SystemError(GetLastError(), "cannot resolve", path));
  // A trailing separator would double in the walker's child paths. Found by
  // a forward scan: a double-byte character's trail byte may read as '\\'.
  while (!IsDriveRoot(*full)) {
    const char* last = ansi_path::FindLast(full->c_str(), '\\');
    if (!last || last[1] != '\0') break;
    full->pop_back();
  }
  return true;
}

bool PathExists(const char* path) { return PathFileExistsAt(path); }

bool IsFolder(const char* path) { return PathIsDirectoryAt(path); }

bool CreateFolder(const char* path, Error* error) {
  if (CreateDirectoryAt(path)) return true;
  return Fail(error, SystemError(GetLastError(), "cannot make the folder", path));
}

bool RemoveEmptyFolder(const char* path) { return RemoveDirectoryAt(path) != FALSE; }

bool GetFileSize(const char* path, uint64_t* size, Error* error) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExAt(path, &data)) {
    return Fail(error, SystemError(GetLastError(), "cannot read the status of", path));
  }
  *size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return true;
}

namespace {

// A FILETIME (100 ns since 1601-01-01 UTC) in seconds since 1970.
int64_t UnixSeconds(const FILETIME& time) {
  const uint64_t ticks = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return static_cast<int64_t>(ticks / 10000000ULL) - 11644473600LL;
}

}  // namespace

bool GetFileTimes(const char* path, FileTimes* times, Error* error) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExAt(path, &data)) {
    return Fail(error, SystemError(GetLastError(), "cannot read the times of", path));
  }
  times->modified = UnixSeconds(data.ftLastWriteTime);
  // FAT and NTFS both keep a creation time; zero where none was set.
  times->hasBirth = data.ftCreationTime.dwLowDateTime != 0 || data.ftCreationTime.dwHighDateTime != 0;
  times->birth = times->hasBirth ? UnixSeconds(data.ftCreationTime) : 0;
  return true;
}

bool IsLocalDisk(const char* folder) {
  std::wstring wide;
  wchar_t volume[MAX_PATH + 1];
  if (!SystemWidePath(folder, &wide) || !GetVolumePathNameW(wide.c_str(), volume, MAX_PATH + 1)) return false;
  const UINT type = GetDriveTypeW(volume);
  return type == DRIVE_FIXED || type == DRIVE_REMOVABLE || type == DRIVE_RAMDISK;
}

bool GetFolderId(const char* path, FolderId* id, Error* error) {
  FileHandle folder(CreateFileAt(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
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
