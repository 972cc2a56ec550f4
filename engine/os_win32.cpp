// Win32 side of the engine's seam: the ANSI calls the engine is specified
// against, with backslashes and the ANSI code page's double-byte characters.
#include "os.h"

#include <windows.h>
#include <shlwapi.h>

#include <cstring>
#include <new>
#include <string>

namespace os {
namespace {

std::string g_programPathOverride;
bool g_programPathOverridden = false;

}  // namespace

bool IsLeadByte(unsigned char c) { return IsDBCSLeadByte(c) != 0; }

void SetProgramPathForTesting(const char* path) {
  g_programPathOverridden = path != nullptr;
  g_programPathOverride = path ? path : "";
}

bool GetProgramPath(char* buf, size_t size) {
  if (size == 0) return false;
  if (g_programPathOverridden) {
    if (g_programPathOverride.size() >= size) return false;
    std::memcpy(buf, g_programPathOverride.c_str(), g_programPathOverride.size() + 1);
    return true;
  }
  DWORD n = GetModuleFileNameA(nullptr, buf, static_cast<DWORD>(size));
  // A result that fills the buffer was cut short.
  return n > 0 && n < size;
}

bool PathExists(const char* path) { return PathFileExistsA(path) != FALSE; }

// PathIsDirectoryA answers the folder's attribute bits, not TRUE.
bool IsFolder(const char* path) { return PathIsDirectoryA(path) != 0; }

void CreateFolder(const char* path) { (void)CreateDirectoryA(path, nullptr); }

CopyResult CopyNew(const char* source, const char* dest) {
  if (CopyFileA(source, dest, TRUE)) return CopyResult::kCopied;
  DWORD err = GetLastError();
  if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) return CopyResult::kExists;
  return CopyResult::kFailed;
}

bool GetFileSize(const char* path, uint64_t* size) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return false;
  *size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return true;
}

FILE* OpenRead(const char* path) { return std::fopen(path, "rb"); }

struct FolderSearch::State {
  HANDLE handle = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAA current;
  WIN32_FIND_DATAA next;
  bool hasNext = false;
};

FolderSearch::FolderSearch() : state_(nullptr) {}
FolderSearch::~FolderSearch() { Close(); }

bool FolderSearch::Start(const char* pattern) {
  Close();
  state_ = new (std::nothrow) State;
  if (!state_) return false;
  state_->handle = FindFirstFileA(pattern, &state_->next);
  if (state_->handle == INVALID_HANDLE_VALUE) {
    Close();
    return false;
  }
  state_->hasNext = true;
  return true;
}

bool FolderSearch::Next() {
  if (!state_ || !state_->hasNext) return false;
  state_->current = state_->next;
  state_->hasNext = FindNextFileA(state_->handle, &state_->next) != FALSE;
  return state_->hasNext;
}

const char* FolderSearch::Name() const { return state_ ? state_->current.cFileName : ""; }

void FolderSearch::Close() {
  if (!state_) return;
  if (state_->handle != INVALID_HANDLE_VALUE) FindClose(state_->handle);
  delete state_;
  state_ = nullptr;
}

}  // namespace os
