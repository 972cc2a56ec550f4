// The copy's steps on the Win32 side: a dot-name held with no sharing, and
// a rename on the copy's own handle that never replaces, flushed through
// that handle by the next SyncCopies.
#include <windows.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "copy_block.h"
#include "errors.h"
#include "file_states.h"
#include "path_text.h"

namespace os {

// Tries up to 100 temporary names in folder, each with the next value of the counter that all
// calls in the process share. On success the handle moves into out, where the other steps find it.
bool CopyJob::State::Create(const char* folder, Error* error) {
  static LONG counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = std::string(folder) + '\\' +
                             CopyTempName(ThisCopyOwner(), static_cast<unsigned long>(InterlockedIncrement(&counter)));
    if (!SystemTakesPath(path.c_str())) {
      return Fail(error, SystemError(ERROR_FILENAME_EXCED_RANGE, "cannot create the copy"));
    }
    // CREATE_NEW makes a name already taken fail instead of opening that file. DELETE access is
    // what later lets this same handle rename the file or mark it for deletion.
    FileHandle created(CreateFileAt(path.c_str(), GENERIC_WRITE | DELETE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL));
    if (created.ok()) {
      out = CountedHandle<FileHandle>(std::move(created));
      return true;
    }
    const DWORD err = GetLastError();
    // Only a name collision is worth another number; any other error would meet the next name too.
    if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) return Fail(error, SystemError(err, "cannot create the copy"));
  }
  return Fail(error, SystemError(ERROR_FILE_EXISTS, "cannot create the copy"));
}

// Reads at offset *arrived and writes at the handle's own position, block by block, until size
// bytes are through. With a sink, the sink's blocks serve as the buffer, so it gets the same bytes
// without a second read.
bool CopyJob::State::CopyFrom(const SourceFile::State& source, uint64_t size, CopySink* sink, uint64_t* arrived,
                              Error* error) {
  *arrived = 0;
  CopyBlock own;
  while (*arrived < size) {
    char* const bytes = sink ? sink->Block() : own.get();
    if (!bytes) return Fail(error, SystemError(ERROR_NOT_ENOUGH_MEMORY, "cannot copy"));
    const uint64_t left = size - *arrived;
    const size_t room = sink ? CopySink::kBlockSize : CopyBlock::kSize;
    // Compared in 64 bits before narrowing: exactly 4 GiB left would become 0 as a DWORD.
    const DWORD want = left < room ? static_cast<DWORD>(left) : static_cast<DWORD>(room);
    DWORD got = 0;
    DWORD err = 0;
    const bool read = source.ReadBlock(*arrived, bytes, want, &got, &err);
    DWORD done = 0;
    while (read && done < got) {
      DWORD wrote = 0;
      if (!WriteFile(handle(), bytes + done, got - done, &wrote, nullptr)) {
        err = GetLastError();
        break;
      }
      // A write that succeeds with no bytes would leave done unchanged and the loop endless.
      if (wrote == 0) {
        err = ERROR_WRITE_FAULT;
        break;
      }
      done += wrote;
    }
    // The sink gets its block back even after a failure, then with a count of 0, before the error
    // returns.
    if (sink) sink->Take(bytes, read && done == got ? got : 0);
    if (!read || done < got) return Fail(error, SystemError(err, "cannot copy"));
    // The source ended before size: still true, so the caller must compare *arrived with size.
    if (got == 0) break;
    *arrived += got;
  }
  return true;
}

void CopyJob::State::KeepTimesOf(const SourceFile::State& source) {
  const BY_HANDLE_FILE_INFORMATION& from = source.opened;
  // Times left at zero are not changed by the call, so only the last write time is set.
  FILE_BASIC_INFO basic = {};
  basic.LastWriteTime.LowPart = from.ftLastWriteTime.dwLowDateTime;
  basic.LastWriteTime.HighPart = static_cast<LONG>(from.ftLastWriteTime.dwHighDateTime);
  basic.FileAttributes = from.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
  // Zero would mean "leave the attributes as they are"; NORMAL clears them.
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  (void)SetFileInformationByHandle(handle(), FileBasicInfo, &basic, sizeof basic);
}

// Closing the handle carries out the deletion. A second call finds out empty and does nothing, so
// the destructor may follow an earlier Discard.
void CopyJob::State::Discard() {
  if (!out.ok()) return;
  if (!published) {
    FILE_DISPOSITION_INFO gone = {TRUE};
    (void)SetFileInformationByHandle(handle(), FileDispositionInfo, &gone, sizeof gone);
  }
  out.Reset();
}

// A failure leaves published false, so Discard still treats the file as a temporary one.
bool CopyJob::Publish(const char* dest, StopQuery, Error* error) {
  if (!state_ || !state_->out.ok()) return Fail(error, Error(ErrorKind::kOther, "cannot name the copy", "it was not written"));
  State& s = *state_;
  std::wstring wide;
  if (!SystemWidePath(dest, &wide) || !SystemTakesPath(dest)) {
    return Fail(error, SystemError(ERROR_FILENAME_EXCED_RANGE, "cannot name the copy"));
  }
  const size_t n = wide.size() + 1;
  // FILE_RENAME_INFO ends in the new name's first character.
  const size_t bytes = sizeof(FILE_RENAME_INFO) + n * sizeof(wchar_t);
  std::unique_ptr<char[]> block(new (std::nothrow) char[bytes]());
  if (!block) return Fail(error, SystemError(ERROR_NOT_ENOUGH_MEMORY, "cannot name the copy"));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(block.get());
  rename->ReplaceIfExists = FALSE;
  rename->RootDirectory = nullptr;
  // In bytes, without the terminator: a path of 10 characters has n = 11, a length of 20 and 22
  // bytes copied.
  rename->FileNameLength = static_cast<DWORD>((n - 1) * sizeof(wchar_t));
  std::memcpy(rename->FileName, wide.c_str(), n * sizeof(wchar_t));
  if (!SetFileInformationByHandle(s.handle(), FileRenameInfo, rename, static_cast<DWORD>(bytes))) {
    return Fail(error, SystemError(GetLastError(), "cannot name the copy"));
  }
  // The handle stays for the flush of the name: flushed after a batch's
  // renames, the first copy's flush puts them all in the file system's
  // journal, and the others find their names there already.
  s.published = true;
  return true;
}

bool CopiesOverlap(const char*) { return false; }

}  // namespace os
