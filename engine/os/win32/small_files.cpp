// Small files kept beside the photos, on the Win32 side. Every open shares
// reading, writing and deleting, so that a reader never keeps a writer out
// nor a replacement from taking the name.
#include "small_files.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "errors.h"
#include "owned_handle.h"
#include "path_text.h"
#include "sum_journal.h"

namespace os {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Another program (an indexer, a viewer) may hold the file for a moment
// without sharing: a few tries over about two seconds.
constexpr int kTries = 40;

HANDLE OpenShared(const char* path, DWORD access, DWORD disposition, DWORD flags) {
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int i = 0; i < kTries; ++i) {
    h = CreateFileAt(path, access, kShareAll, disposition, flags);
    if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION) break;
    Sleep(50);
  }
  return h;
}

// Writes at the file's end, wherever that is when each piece goes (an
// offset of all ones), as an append does.
bool AppendAll(HANDLE h, const char* data, size_t size) {
  while (size > 0) {
    const DWORD part = size > 0x10000000u ? 0x10000000u : static_cast<DWORD>(size);
    OVERLAPPED atEnd = {};
    atEnd.Offset = 0xFFFFFFFFu;
    atEnd.OffsetHigh = 0xFFFFFFFFu;
    DWORD wrote = 0;
    if (!WriteFile(h, data, part, &wrote, &atEnd)) return false;
    if (wrote == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    data += wrote;
    size -= wrote;
  }
  return true;
}

// Renames the file open on h to path, replacing what stands there.
bool RenameOver(HANDLE h, const char* path) {
  std::wstring wide;
  if (!SystemWidePath(path, &wide)) return false;
  const size_t n = wide.size() + 1;
  // FILE_RENAME_INFO ends in the new name's first character.
  const size_t bytes = sizeof(FILE_RENAME_INFO) + n * sizeof(wchar_t);
  std::unique_ptr<char[]> block(new (std::nothrow) char[bytes]());
  if (!block) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(block.get());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>((n - 1) * sizeof(wchar_t));
  std::memcpy(rename->FileName, wide.c_str(), n * sizeof(wchar_t));
  for (int i = 0; i < kTries; ++i) {
    if (SetFileInformationByHandle(h, FileRenameInfo, rename, static_cast<DWORD>(bytes))) return true;
    const DWORD err = GetLastError();
    if (err != ERROR_SHARING_VIOLATION && err != ERROR_ACCESS_DENIED) return false;
    Sleep(50);
  }
  return false;
}

std::atomic<unsigned long> tempCounter{1u << 20};

}  // namespace

bool ReadSmallFile(const char* path, std::string* bytes, bool* exists, Error* error) {
  bytes->clear();
  *exists = false;
  FileHandle h(OpenShared(path, GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
  if (!h.ok()) {
    const DWORD err = GetLastError();
    return err == ERROR_FILE_NOT_FOUND || Fail(error, SystemError(err, "cannot open", path));
  }
  *exists = true;
  char block[16384];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(h.get(), block, sizeof block, &got, nullptr)) return Fail(error, SystemError(GetLastError(), "cannot read", path));
    if (got == 0) return true;
    bytes->append(block, got);
  }
}

// Each write here is flushed through its own handle as it is made: a flush
// of a whole volume is no cheaper here.
struct SmallFileFlush::State {};

SmallFileFlush::SmallFileFlush() = default;
SmallFileFlush::~SmallFileFlush() = default;
bool SmallFileFlush::Flush(Error*) { return true; }
bool SmallFileFlush::FlushNames(Error*) { return true; }

bool AppendDurably(const char* path, const std::string& bytes, Error* error, SmallFileFlush*) {
  FileHandle h(OpenShared(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN));
  if (!h.ok()) return Fail(error, SystemError(GetLastError(), "cannot open", path));
  LARGE_INTEGER size;
  if (!GetFileSizeEx(h.get(), &size)) return Fail(error, SystemError(GetLastError(), "cannot write", path));
  std::string text;
  char last = '\n';
  if (size.QuadPart > 0) {
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(size.QuadPart - 1);
    at.OffsetHigh = static_cast<DWORD>((size.QuadPart - 1) >> 32);
    DWORD got = 0;
    if (!ReadFile(h.get(), &last, 1, &got, &at) || got != 1) last = '\0';
  }
  if (last != '\n') text += '\n';
  text += bytes;
  // One flush puts the bytes and, for a file just made, its name on disk.
  if (!AppendAll(h.get(), text.data(), text.size()) || !FlushFileBuffers(h.get())) {
    const DWORD err = GetLastError();
    // What part of it went in is taken back: no line stands for a sum
    // that was not kept.
    FILE_END_OF_FILE_INFO end = {};
    end.EndOfFile = size;
    if (SetFileInformationByHandle(h.get(), FileEndOfFileInfo, &end, sizeof end)) (void)FlushFileBuffers(h.get());
    return Fail(error, SystemError(err, "cannot write", path));
  }
  return true;
}

bool ReplaceDurably(const char* folder, const char* name, const std::string& bytes, Error* error, SmallFileFlush*) {
  const std::string path = std::string(folder) + '\\' + name;
  FileHandle h;
  for (;;) {
    const std::string temp = std::string(folder) + '\\' + SumTempName(tempCounter++);
    // A name a period begins is hidden, as it is on POSIX.
    const DWORD attributes = name[0] == '.' ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL;
    h = FileHandle(CreateFileAt(temp.c_str(), GENERIC_WRITE | DELETE, 0, CREATE_NEW, attributes));
    if (h.ok() || GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (!h.ok()) return Fail(error, SystemError(GetLastError(), "cannot write", path.c_str()));
  if (!AppendAll(h.get(), bytes.data(), bytes.size()) || !FlushFileBuffers(h.get()) || !RenameOver(h.get(), path.c_str())) {
    const DWORD err = GetLastError();
    FILE_DISPOSITION_INFO gone = {TRUE};
    (void)SetFileInformationByHandle(h.get(), FileDispositionInfo, &gone, sizeof gone);
    return Fail(error, SystemError(err, "cannot write", path.c_str()));
  }
  // The flush through the renamed file's handle puts its new name on disk.
  if (!FlushFileBuffers(h.get())) return Fail(error, SystemError(GetLastError(), "cannot flush", path.c_str()));
  return true;
}

bool RemoveFile(const char* path, Error* error) {
  FileHandle h(OpenShared(path, DELETE, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE));
  if (h.ok()) return true;
  const DWORD err = GetLastError();
  return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND || Fail(error, SystemError(err, "cannot remove", path));
}

}  // namespace os
