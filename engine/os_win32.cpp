// Win32 side of the engine's seam: the ANSI calls the engine is specified
// against, with backslashes and the ANSI code page's double-byte characters.
// Where an ANSI call would quietly stand one name in for another (best-fit
// characters, cut paths), the wide call is made and its answer taken only
// when the code page holds it exactly.
#include "os.h"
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

// Copies pass through a block of this size.
constexpr DWORD kCopyBlockSize = 64 * 1024;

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

bool CopyContents(HANDLE in, HANDLE out) {
  std::unique_ptr<char[]> block(new (std::nothrow) char[kCopyBlockSize]);
  if (!block) return false;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(in, block.get(), kCopyBlockSize, &got, nullptr)) return false;
    if (got == 0) return true;
    for (DWORD done = 0; done < got;) {
      DWORD wrote = 0;
      if (!WriteFile(out, block.get() + done, got - done, &wrote, nullptr) || wrote == 0) return false;
      done += wrote;
    }
  }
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

bool PathExists(const char* path) { return PathFileExistsA(path) != FALSE; }

// PathIsDirectoryA answers the folder's attribute bits, not TRUE.
bool IsFolder(const char* path) { return PathIsDirectoryA(path) != 0; }

void CreateFolder(const char* path) { (void)CreateDirectoryA(path, nullptr); }

// CopyFileA leaves a partial file behind when a write fails (disk full).
// This copy makes the destination itself, exclusively, and a failed copy
// removes it through its own handle: exactly the file it made, never one
// that another program put there.
CopyResult CopyNew(const char* source, const char* dest) {
  HANDLE in = CreateFileA(source, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                          FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (in == INVALID_HANDLE_VALUE) return CopyResult::kFailed;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(in, &info)) {
    CloseHandle(in);
    return CopyResult::kFailed;
  }
  HANDLE out = CreateFileA(dest, GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    DWORD err = GetLastError();
    CloseHandle(in);
    return err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS ? CopyResult::kExists : CopyResult::kFailed;
  }
  bool ok = CopyContents(in, out);
  if (ok) {
    // As CopyFile does: the source's last write time and attributes.
    FILE_BASIC_INFO basic = {};
    basic.LastWriteTime.LowPart = info.ftLastWriteTime.dwLowDateTime;
    basic.LastWriteTime.HighPart = static_cast<LONG>(info.ftLastWriteTime.dwHighDateTime);
    basic.FileAttributes = info.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                                    FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    (void)SetFileInformationByHandle(out, FileBasicInfo, &basic, sizeof basic);
  } else {
    FILE_DISPOSITION_INFO gone = {TRUE};
    (void)SetFileInformationByHandle(out, FileDispositionInfo, &gone, sizeof gone);
  }
  CloseHandle(out);
  CloseHandle(in);
  return ok ? CopyResult::kCopied : CopyResult::kFailed;
}

bool GetFileSize(const char* path, uint64_t* size) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return false;
  *size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return true;
}

FILE* OpenRead(const char* path) { return std::fopen(path, "rb"); }

// Searches with the wide calls and reads ahead to the next entry that has a
// usable name, so Next can tell whether one more follows.
struct FolderSearch::State {
  HANDLE handle = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW data;
  char current[kNameSize];
  char next[kNameSize];
  bool hasNext = false;

  // data holds a fresh entry when found is true.
  void TakeNextUsable(bool found) {
    while (found && !UsableName(data, next)) found = FindNextFileW(handle, &data) != FALSE;
    hasNext = found;
  }
};

FolderSearch::FolderSearch() : state_(nullptr) {}
FolderSearch::~FolderSearch() { Close(); }

bool FolderSearch::Start(const char* pattern) {
  Close();
  wchar_t widePattern[MAX_PATH];
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, pattern, -1, widePattern, MAX_PATH) == 0) return false;
  state_ = new (std::nothrow) State;
  if (!state_) return false;
  state_->handle = FindFirstFileW(widePattern, &state_->data);
  if (state_->handle == INVALID_HANDLE_VALUE) {
    Close();
    return false;
  }
  state_->TakeNextUsable(true);
  if (!state_->hasNext) {
    Close();
    return false;
  }
  return true;
}

bool FolderSearch::Next() {
  if (!state_ || !state_->hasNext) return false;
  std::strcpy(state_->current, state_->next);
  state_->TakeNextUsable(FindNextFileW(state_->handle, &state_->data) != FALSE);
  return state_->hasNext;
}

const char* FolderSearch::Name() const { return state_ ? state_->current : ""; }

void FolderSearch::Close() {
  if (!state_) return;
  if (state_->handle != INVALID_HANDLE_VALUE) FindClose(state_->handle);
  delete state_;
  state_ = nullptr;
}

}  // namespace os
