// Win32 side of the seam, files: reading a source, the copy that is only
// named once it is whole and on disk, and the identity of a folder.
#include "os.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "drop_state.h"
#include "os_testing.h"

namespace os {
namespace {

// Copies pass through a block of this size.
constexpr DWORD kCopyBlockSize = 64 * 1024;

// Windows tells a process no limit on its handles that could be planned
// with, and under Wine every open file is also a descriptor of the Wine
// process, under a limit that Windows can't see. Copies are flushed one by
// one on this side anyway, so a small batch costs little: at most this many
// copies are held open at once. The C run-time's streams are used only to
// read the archive file a source is compared with, one at a time, far
// within its limit.
constexpr size_t kCopyHandleBudget = 32;

// Copies held open now.
LONG copyHandles = 0;

// Another run holds a copy it has just named, with no sharing, for as long
// as it takes to put the name on disk: an open that finds a file held so is
// tried again for up to this long (while the drop is not told to stop)
// before the file is taken for unreadable. Longer, a writer holds it.
constexpr DWORD kHeldFileWaitMs = 2000;
constexpr DWORD kHeldFileRetryMs = 10;

// A handle let go with release when it goes: a file's with CloseHandle, a
// find-first search's with FindClose.
template <BOOL(WINAPI* release)(HANDLE)>
struct OwnedHandle {
  HANDLE h = INVALID_HANDLE_VALUE;
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle) : h(handle) {}
  ~OwnedHandle() {
    if (h != INVALID_HANDLE_VALUE) release(h);
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  bool ok() const { return h != INVALID_HANDLE_VALUE; }
};
using Handle = OwnedHandle<CloseHandle>;
using SearchHandle = OwnedHandle<FindClose>;

// What an opened handle is, in words, when it is no file on a disk, or
// nullptr when it is one.
const char* NotRegularKind(HANDLE h, BY_HANDLE_FILE_INFORMATION* info) {
  switch (GetFileType(h)) {
    case FILE_TYPE_DISK: break;
    case FILE_TYPE_CHAR: return "character device";
    case FILE_TYPE_PIPE: return "pipe";
    default: return "device";
  }
  if (!GetFileInformationByHandle(h, info)) return "file whose information can't be had";
  return (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? "folder" : nullptr;
}

// Opens a file to read as fopen_s does: other readers are let in, writers
// are not, so the file can't change while it is read. Only files on a disk
// are kept; a pipe, console or device is closed unread.
HANDLE OpenSource(const char* path, OpenStatus* status, const char** found) {
  HANDLE h;
  for (DWORD waited = 0;; waited += kHeldFileRetryMs) {
    h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION || waited >= kHeldFileWaitMs ||
        g_nDropState.load() == DROP_STOPPING) {
      break;
    }
    Sleep(kHeldFileRetryMs);
  }
  if (h == INVALID_HANDLE_VALUE) {
    *status = OpenStatus::kUnreadable;
    return h;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (const char* kind = NotRegularKind(h, &info)) {
    CloseHandle(h);
    SetLastError(ERROR_BAD_FILE_TYPE);
    *status = OpenStatus::kNotRegular;
    if (found) *found = kind;
    return INVALID_HANDLE_VALUE;
  }
  *status = OpenStatus::kOpened;
  return h;
}

uint64_t SizeOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

bool Unchanged(const BY_HANDLE_FILE_INFORMATION& before, const BY_HANDLE_FILE_INFORMATION& after) {
  return SizeOf(before) == SizeOf(after) &&
         CompareFileTime(&before.ftLastWriteTime, &after.ftLastWriteTime) == 0;
}

// Copies exactly size bytes; false when a call fails or in ends early
// (ERROR_HANDLE_EOF).
bool CopyBytes(HANDLE in, HANDLE out, uint64_t size) {
  std::unique_ptr<char[]> block(new (std::nothrow) char[kCopyBlockSize]);
  if (!block) return false;
  while (size > 0) {
    DWORD want = size < kCopyBlockSize ? static_cast<DWORD>(size) : kCopyBlockSize;
    DWORD got = 0;
    if (!ReadFile(in, block.get(), want, &got, nullptr)) return false;
    if (got == 0) {
      SetLastError(ERROR_HANDLE_EOF);
      return false;
    }
    for (DWORD done = 0; done < got;) {
      DWORD wrote = 0;
      if (!WriteFile(out, block.get() + done, got - done, &wrote, nullptr) || wrote == 0) return false;
      done += wrote;
    }
    size -= got;
  }
  return true;
}

}  // namespace

FILE* OpenRead(const char* path, OpenStatus* status, const char** found) {
  OpenStatus ignored;
  if (!status) status = &ignored;
  HANDLE h = OpenSource(path, status, found);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    *status = OpenStatus::kUnreadable;
    return nullptr;
  }
  FILE* file = _fdopen(fd, "rb");
  if (!file) {
    _close(fd);
    *status = OpenStatus::kUnreadable;
  }
  return file;
}

struct SourceFile::State {
  Handle h;
  BY_HANDLE_FILE_INFORMATION opened;  // its status when it was opened
};

SourceFile::SourceFile() = default;
SourceFile::~SourceFile() = default;

bool SourceFile::Open(const char* path, OpenStatus* status, const char** found) {
  state_.reset(new (std::nothrow) State);
  if (!state_) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    *status = OpenStatus::kUnreadable;
    return false;
  }
  state_->h.h = OpenSource(path, status, found);
  if (state_->h.ok() && GetFileInformationByHandle(state_->h.h, &state_->opened)) return true;
  if (state_->h.ok()) *status = OpenStatus::kUnreadable;
  const DWORD err = GetLastError();
  state_.reset();
  SetLastError(err);
  return false;
}

bool SourceFile::IsOpen() const { return state_ != nullptr; }

size_t SourceFile::ReadAt(uint64_t offset, void* buffer, size_t size) {
  if (!state_) return 0;
  size_t done = 0;
  while (done < size) {
    const uint64_t at = offset + done;
    OVERLAPPED where = {};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    const size_t left = size - done;
    DWORD want = left < kCopyBlockSize ? static_cast<DWORD>(left) : kCopyBlockSize;
    DWORD got = 0;
    if (!ReadFile(state_->h.h, static_cast<char*>(buffer) + done, want, &got, &where) || got == 0) break;
    done += got;
  }
  return done;
}

uint64_t SourceFile::Size() const { return state_ ? SizeOf(state_->opened) : 0; }

bool GetFileSize(const char* path, uint64_t* size) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return false;
  *size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return true;
}

void DescribeLastError(char* buf, size_t size) {
  if (size == 0) return;
  DWORD code = GetLastError();
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buf,
                           static_cast<DWORD>(size), nullptr);
  while (n > 0 && (buf[n - 1] == '\r' || buf[n - 1] == '\n' || buf[n - 1] == ' ' || buf[n - 1] == '.')) {
    buf[--n] = '\0';
  }
  if (n == 0) std::snprintf(buf, size, "system error %lu", static_cast<unsigned long>(code));
}

// The copy is written under a temporary dot-name in its day folder, held
// open by its writer with no sharing at all until it is published, so a
// cleaner's exclusive open fails on it. It is published by a rename on that
// same handle that never replaces; the new name is flushed through it at
// once, and the copy let go, so that no other run finds the named file held.
struct CopyJob::State {
  HANDLE out = INVALID_HANDLE_VALUE;
  bool published = false;
  uint64_t size = 0;
  std::string error;
  ErrorKind errorKind = ErrorKind::kOther;

  ~State() { Discard(); }

  // Drops an unpublished copy: it is marked for deletion through its own
  // handle, so exactly the file this copy made goes.
  void Discard() {
    if (out == INVALID_HANDLE_VALUE) return;
    if (!published) {
      FILE_DISPOSITION_INFO gone = {TRUE};
      (void)SetFileInformationByHandle(out, FileDispositionInfo, &gone, sizeof gone);
    }
    CloseHandle(out);
    out = INVALID_HANDLE_VALUE;
    InterlockedDecrement(&copyHandles);
  }

  void NoteError(const char* what) {
    char message[256];
    DescribeLastError(message, sizeof message);
    error = std::string(what) + ": " + message;
    errorKind = LastErrorKind();
  }

  bool OpenTemp(const char* folder) {
    static LONG counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
      char path[MAX_PATH];
      const std::string name = CopyTempName(static_cast<unsigned long>(GetCurrentProcessId()),
                                            static_cast<unsigned long>(InterlockedIncrement(&counter)));
      int n = std::snprintf(path, sizeof path, "%s\\%s", folder, name.c_str());
      if (n < 0 || static_cast<size_t>(n) >= sizeof path) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
      }
      out = CreateFileA(path, GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (out != INVALID_HANDLE_VALUE) {
        InterlockedIncrement(&copyHandles);
        return true;
      }
      DWORD err = GetLastError();
      if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
  }
};

CopyJob::CopyJob() = default;
CopyJob::~CopyJob() = default;

CopyResult CopyJob::Write(SourceFile& source, const char* folder) {
  state_.reset(new (std::nothrow) State);
  if (!state_) return CopyResult::kFailed;
  State& s = *state_;
  // A source that could not be opened left its error to be noted here; one
  // that was read before is copied from its first byte.
  LARGE_INTEGER start = {};
  if (!source.state_ || !SetFilePointerEx(source.state_->h.h, start, nullptr, FILE_BEGIN)) {
    s.NoteError("cannot open the source");
    return CopyResult::kFailed;
  }
  Handle& in = source.state_->h;
  const BY_HANDLE_FILE_INFORMATION& before = source.state_->opened;
  if (!s.OpenTemp(folder)) {
    s.NoteError("cannot create the copy");
    return CopyResult::kFailed;
  }
  // The size measured at the open is copied, no more.
  s.size = SizeOf(before);
  bool copied = CopyBytes(in.h, s.out, s.size);
  if (!copied) s.NoteError("cannot copy");
  const bool endedEarly = !copied && GetLastError() == ERROR_HANDLE_EOF;
  BY_HANDLE_FILE_INFORMATION after;
  const bool changed = !GetFileInformationByHandle(in.h, &after) || !Unchanged(before, after) || endedEarly;
  if (changed || !copied) {
    s.Discard();
    if (!changed) return CopyResult::kFailed;
    s.error = "the source changed while it was copied";
    return CopyResult::kSourceChanged;
  }

  // As CopyFile does: the source's last write time and attributes.
  FILE_BASIC_INFO basic = {};
  basic.LastWriteTime.LowPart = before.ftLastWriteTime.dwLowDateTime;
  basic.LastWriteTime.HighPart = static_cast<LONG>(before.ftLastWriteTime.dwHighDateTime);
  basic.FileAttributes = before.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                                    FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  (void)SetFileInformationByHandle(s.out, FileBasicInfo, &basic, sizeof basic);
  return CopyResult::kCopied;
}

CopyResult CopyJob::Publish(const char* dest) {
  if (!state_ || state_->out == INVALID_HANDLE_VALUE) return CopyResult::kFailed;
  State& s = *state_;
  wchar_t wide[MAX_PATH];
  int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, dest, -1, wide, MAX_PATH);
  if (n == 0) {
    s.NoteError("cannot name the copy");
    return CopyResult::kFailed;
  }
  // FILE_RENAME_INFO ends in the new name's first character.
  const size_t bytes = sizeof(FILE_RENAME_INFO) + static_cast<size_t>(n) * sizeof(wchar_t);
  std::unique_ptr<char[]> block(new (std::nothrow) char[bytes]());
  if (!block) return CopyResult::kFailed;
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(block.get());
  rename->ReplaceIfExists = FALSE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>((n - 1) * sizeof(wchar_t));
  std::memcpy(rename->FileName, wide, static_cast<size_t>(n) * sizeof(wchar_t));
  if (!SetFileInformationByHandle(s.out, FileRenameInfo, rename, static_cast<DWORD>(bytes))) {
    DWORD err = GetLastError();
    if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) return CopyResult::kExists;
    s.NoteError("cannot name the copy");
    return CopyResult::kFailed;
  }
  s.published = true;
  const bool flushed = FlushFileBuffers(s.out) != FALSE;
  if (!flushed) s.NoteError("the copy's name could not be put on disk");
  s.Discard();
  return flushed ? CopyResult::kCopied : CopyResult::kFailed;
}

uint64_t CopyJob::Size() const { return state_ ? state_->size : 0; }
const char* CopyJob::Error() const { return state_ ? state_->error.c_str() : ""; }
ErrorKind CopyJob::ErrorKindOf() const { return state_ ? state_->errorKind : ErrorKind::kOther; }

size_t CopyHandleBudget() { return kCopyHandleBudget; }

size_t CopyHandlesInUse() { return static_cast<size_t>(InterlockedCompareExchange(&copyHandles, 0, 0)); }

// Each copy is flushed through its own handle before its rename (its
// bytes); its new name was flushed as it was given.
bool SyncCopies(CopyJob* const* jobs, size_t count) {
  bool ok = true;
  for (size_t i = 0; i < count; ++i) {
    CopyJob::State* s = jobs[i]->state_.get();
    if (!s) {
      ok = false;
    } else if (s->out == INVALID_HANDLE_VALUE) {
      if (!s->published) ok = false;
    } else if (!FlushFileBuffers(s->out)) {
      ok = false;
    }
  }
  return ok;
}

// A leftover is deleted through an exclusive open: a live writer holds its
// file with no sharing, so that open fails on it and it is left alone.
void RemoveStaleCopies(const char* folder) {
  char pattern[MAX_PATH];
  int n = std::snprintf(pattern, sizeof pattern, "%s\\%s", folder, CopyTempPattern().c_str());
  if (n < 0 || static_cast<size_t>(n) >= sizeof pattern) return;
  WIN32_FIND_DATAA data;
  SearchHandle search(FindFirstFileA(pattern, &data));
  if (!search.ok()) return;
  do {
    if (!IsCopyTempName(data.cFileName)) continue;
    char path[MAX_PATH];
    n = std::snprintf(path, sizeof path, "%s\\%s", folder, data.cFileName);
    if (n < 0 || static_cast<size_t>(n) >= sizeof path) continue;
    // Deleted as it is closed, when doomed goes.
    const Handle doomed(CreateFileA(path, DELETE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  } while (FindNextFileA(search.h, &data));
}

void UseNamedTempFilesForTesting(bool) {}

bool GetFolderId(const char* path, FolderId* id) {
  Handle folder(CreateFileA(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!folder.ok() || !GetFileInformationByHandle(folder.h, &info) ||
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return false;
  }
  id->volume = info.dwVolumeSerialNumber;
  id->index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

}  // namespace os
