// Reading a source on the Win32 side: files on a disk only, opened as
// fopen_s opens them.
#include <windows.h>

#include "errors.h"
#include "file_states.h"
#include "path_text.h"

namespace os {
namespace {

// Reads pass through blocks of at most this size.
constexpr DWORD kReadBlockSize = 64 * 1024;

// Another run holds a copy it has just named, with no sharing, for as long
// as it takes to put the name on disk: an open that finds a file held so is
// tried again for up to this long (while stop does not say otherwise)
// before the file is taken for unreadable. Longer, a writer holds it.
constexpr DWORD kHeldFileWaitMs = 2000;
constexpr DWORD kHeldFileRetryMs = 10;

uint64_t SizeOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

// The status that a copy and its checks use: attributes, last write time
// and size; the rest is left zero. GetFileInformationByHandle would also
// name the file's volume, which costs Wine a walk up every folder of the
// path, twice, for each call.
bool StatusOf(HANDLE h, BY_HANDLE_FILE_INFORMATION* info) {
  FILE_BASIC_INFO basic;
  LARGE_INTEGER size;
  if (!GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic) || !GetFileSizeEx(h, &size)) return false;
  *info = {};
  info->dwFileAttributes = basic.FileAttributes;
  info->ftLastWriteTime.dwLowDateTime = basic.LastWriteTime.LowPart;
  info->ftLastWriteTime.dwHighDateTime = static_cast<DWORD>(basic.LastWriteTime.HighPart);
  info->nFileSizeLow = size.LowPart;
  info->nFileSizeHigh = static_cast<DWORD>(size.HighPart);
  return true;
}

// Only the size, and whether it is a folder, for a file only compared.
bool SizeOf(HANDLE h, BY_HANDLE_FILE_INFORMATION* info) {
  FILE_STANDARD_INFO standard;
  if (!GetFileInformationByHandleEx(h, FileStandardInfo, &standard, sizeof standard)) return false;
  *info = {};
  if (standard.Directory) info->dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
  info->nFileSizeLow = standard.EndOfFile.LowPart;
  info->nFileSizeHigh = static_cast<DWORD>(standard.EndOfFile.HighPart);
  return true;
}

// What an opened handle is, in words, when it is no file on a disk, or
// nullptr when it is one.
const char* NotRegularKind(HANDLE h, bool withTimes, BY_HANDLE_FILE_INFORMATION* info) {
  switch (GetFileType(h)) {
    case FILE_TYPE_DISK: break;
    case FILE_TYPE_CHAR: return "character device";
    case FILE_TYPE_PIPE: return "pipe";
    default: return "device";
  }
  if (!(withTimes ? StatusOf(h, info) : SizeOf(h, info))) return "file whose information can't be had";
  return (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? "folder" : nullptr;
}

}  // namespace

// Opens a file to read as fopen_s does: other readers are let in, writers
// are not, so the file can't change while it is read. Only files on a disk
// are kept; a pipe, console or device is closed unread.
bool SourceFile::State::Open(const char* path, bool toCopy, StopQuery stop, Error* error) {
  for (DWORD waited = 0;; waited += kHeldFileRetryMs) {
    h = FileHandle(
        CreateFileAt(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN));
    if (h.ok()) break;
    const DWORD err = GetLastError();
    if (err != ERROR_SHARING_VIOLATION || waited >= kHeldFileWaitMs || (stop && stop())) {
      return Fail(error, SystemError(err, "cannot open", path));
    }
    Sleep(kHeldFileRetryMs);
  }
  this->toCopy = toCopy;
  if (const char* kind = NotRegularKind(h.get(), toCopy, &opened)) {
    h.Reset();
    return Fail(error, Error(ErrorKind::kNotRegular, std::string("not a regular file: ") + path, kind));
  }
  return true;
}

bool SourceFile::State::Unchanged() const {
  BY_HANDLE_FILE_INFORMATION now;
  return toCopy && StatusOf(h.get(), &now) && SizeOf(now) == SizeOf(opened) &&
         CompareFileTime(&now.ftLastWriteTime, &opened.ftLastWriteTime) == 0;
}

bool SourceFile::State::ReadBlock(uint64_t at, void* buffer, DWORD want, DWORD* got, DWORD* err) const {
  *got = 0;
  if (at != position) {
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(at);
    if (!SetFilePointerEx(h.get(), to, nullptr, FILE_BEGIN)) {
      *err = GetLastError();
      return false;
    }
    position = at;
  }
  if (!ReadFile(h.get(), buffer, want, got, nullptr)) {
    *err = GetLastError();
    position = ~uint64_t{0};  // unknown: the next read seeks
    return *err == ERROR_HANDLE_EOF;
  }
  position += *got;
  return true;
}

size_t SourceFile::ReadAt(uint64_t offset, void* buffer, size_t size, Error* error) {
  if (!state_) return 0;
  size_t done = 0;
  while (done < size) {
    const size_t left = size - done;
    DWORD want = left < kReadBlockSize ? static_cast<DWORD>(left) : kReadBlockSize;
    DWORD got = 0;
    DWORD err = 0;
    if (!state_->ReadBlock(offset + done, static_cast<char*>(buffer) + done, want, &got, &err)) {
      Fail(error, SystemError(err, "cannot read the source"));
      break;
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

uint64_t SourceFile::Size() const { return state_ ? SizeOf(state_->opened) : 0; }

// The copies go one at a time here (CopiesOverlap).
bool SourceFile::ShareWith(SourceFile*, Error* error) const {
  return Fail(error, Error(ErrorKind::kOther, "cannot open the source", "not shared on this side"));
}

}  // namespace os
