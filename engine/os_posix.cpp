// POSIX side of the engine's seam: '/' as the separator, single-byte names.
#include "os.h"
#include "os_program_path.h"
#include "os_testing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

#if defined(__linux__)
#include <sys/syscall.h>
#endif

#include "drop_state.h"
#include "folder_listing.h"

namespace os {
namespace {

// A descriptor closed when it goes. Closing keeps errno: a failure's
// error is still there to be read after its descriptors are let go.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = other.Release();
    }
    return *this;
  }

  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset() {
    if (fd_ < 0) return;
    int err = errno;
    close(fd_);
    errno = err;
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// A folder's listing, closed when it goes (errno kept, as above).
struct FolderStreamCloser {
  void operator()(DIR* dir) const {
    int err = errno;
    closedir(dir);
    errno = err;
  }
};
using FolderStream = std::unique_ptr<DIR, FolderStreamCloser>;

// The listing of the folder that folder leads to; it takes the descriptor
// over. Empty, errno set, when it can't be had.
FolderStream ListFolder(Descriptor folder) {
  if (!folder.ok()) return FolderStream();
  FolderStream stream(fdopendir(folder.get()));
  if (stream) folder.Release();
  return stream;
}

// A path of PATH_MAX bytes or more is more than the system takes whole. It
// is opened a folder at a time, each piece relative to the folder before
// (following links and "..", as the system would), and the call is then
// made relative to the last folder with the rest of the path. At most two
// descriptors are open at once, for the length of one call.
class AtPath {
 public:
  explicit AtPath(const char* path) : rest_(path) {
    while (ok_ && std::strlen(rest_) >= PATH_MAX) {
      // The longest run of whole folder names that fits, with its separator.
      const char* cut = nullptr;
      for (const char* p = rest_; p < rest_ + PATH_MAX - 1; ++p) {
        if (*p == '/') cut = p;
      }
      if (!cut) {
        errno = ENAMETOOLONG;
        ok_ = false;
        break;
      }
      std::string piece(rest_, static_cast<size_t>(cut - rest_) + 1);
      dir_ = Descriptor(openat(dir(), piece.c_str(), kFolderOnly | O_DIRECTORY | O_CLOEXEC));
      ok_ = dir_.ok();
      rest_ = cut + 1;
      while (*rest_ == '/') ++rest_;
      if (*rest_ == '\0') rest_ = ".";
    }
  }
  AtPath(const AtPath&) = delete;
  AtPath& operator=(const AtPath&) = delete;

  // False when the leading folders could not be opened; errno says why.
  bool ok() const { return ok_; }
  int dir() const { return dir_.ok() ? dir_.get() : AT_FDCWD; }
  const char* rest() const { return rest_; }

 private:
#ifdef O_PATH
  static constexpr int kFolderOnly = O_PATH;  // resolving needs no read right, as for the system
#else
  static constexpr int kFolderOnly = O_RDONLY;
#endif

  Descriptor dir_;  // none: the current folder
  const char* rest_;
  bool ok_ = true;
};

int StatPath(const char* path, struct stat* st) {
  AtPath at(path);
  return at.ok() ? fstatat(at.dir(), at.rest(), st, 0) : -1;
}

Descriptor OpenPath(const char* path, int flags) {
  AtPath at(path);
  return Descriptor(at.ok() ? openat(at.dir(), at.rest(), flags) : -1);
}

// Handles held by copies in flight, counted as they are opened and closed.
std::atomic<size_t> copyHandles{0};

// A day folder's handle, shared by every copy in flight into it and closed
// with the last of them.
struct SharedFolder {
  Descriptor fd;
  std::string path;
  ~SharedFolder();
};

std::mutex sharedFoldersLock;
std::map<std::string, std::weak_ptr<SharedFolder>> sharedFolders;

SharedFolder::~SharedFolder() {
  fd.Reset();
  --copyHandles;
  std::lock_guard<std::mutex> hold(sharedFoldersLock);
  auto found = sharedFolders.find(path);
  if (found != sharedFolders.end() && found->second.expired()) sharedFolders.erase(found);
}

// The handle of the folder at path, opened now or shared with the copies
// already in flight into it; nullptr, errno set, when it can't be opened.
std::shared_ptr<SharedFolder> OpenSharedFolder(const char* path) {
  std::lock_guard<std::mutex> hold(sharedFoldersLock);
  std::weak_ptr<SharedFolder>& entry = sharedFolders[path];
  if (std::shared_ptr<SharedFolder> open = entry.lock()) return open;
  Descriptor fd = OpenPath(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::shared_ptr<SharedFolder> folder;
  if (fd.ok()) {
    ++copyHandles;
    folder.reset(new (std::nothrow) SharedFolder{std::move(fd), path});
    if (!folder) {
      --copyHandles;
      errno = ENOMEM;
    }
  }
  if (!folder) {
    int err = errno;
    sharedFolders.erase(path);
    errno = err;
    return nullptr;
  }
  entry = folder;
  return folder;
}

// How many descriptors the process holds now.
size_t OpenDescriptors() {
  size_t count = 0;
  if (FolderStream fds{opendir("/proc/self/fd")}) {
    while (struct dirent* e = readdir(fds.get())) {
      if (e->d_name[0] != '.') ++count;
    }
    return count > 0 ? count - 1 : 0;  // less the listing's own
  }
  for (int fd = 0; fd < 1024; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) ++count;
  }
  return count;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Copies exactly size bytes of in to out: the kernel's in-place copy where
// it can, plain reads and writes where it can't. False, errno 0, when in
// ends early; false with errno set when a call fails.
// The source is read from its first byte, wherever earlier reads left it.
bool CopyBytes(int in, int out, uint64_t size) {
  off_t from = 0;
#if defined(__linux__) && defined(SYS_copy_file_range)
  while (size > 0) {
    size_t chunk = size < (uint64_t{1} << 30) ? static_cast<size_t>(size) : size_t{1} << 30;
    loff_t at = from;
    ssize_t n = syscall(SYS_copy_file_range, in, &at, out, nullptr, chunk, 0u);
    if (n > 0) {
      size -= static_cast<uint64_t>(n);
      from += static_cast<off_t>(n);
      continue;
    }
    if (n == 0) {
      errno = 0;
      return false;
    }
    if (errno == EINTR) continue;
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) break;
    return false;
  }
  if (size == 0) return true;
#endif
  static thread_local char buffer[1 << 16];
  while (size > 0) {
    size_t want = size < sizeof buffer ? static_cast<size_t>(size) : sizeof buffer;
    ssize_t n = pread(in, buffer, want, from);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = 0;
      return false;
    }
    if (!WriteAll(out, buffer, static_cast<size_t>(n))) return false;
    size -= static_cast<uint64_t>(n);
    from += static_cast<off_t>(n);
  }
  return true;
}

// What a file of mode is, in words, when it is no regular file.
const char* NotRegularKind(mode_t mode) {
  if (S_ISDIR(mode)) return "folder";
  if (S_ISFIFO(mode)) return "FIFO";
  if (S_ISSOCK(mode)) return "socket";
  if (S_ISCHR(mode)) return "character device";
  if (S_ISBLK(mode)) return "block device";
  return "special file";
}

Descriptor RefuseNotRegular(mode_t mode, OpenStatus* status, const char** found) {
  *status = OpenStatus::kNotRegular;
  if (found) *found = NotRegularKind(mode);
  return Descriptor();
}

// Opens path for reading without ever waiting: O_NONBLOCK keeps a FIFO or
// device from blocking the open, and what was opened is checked before any
// read, so no swap of the name in between can make a read block.
Descriptor OpenRegular(const char* path, OpenStatus* status, const char** found, struct stat* st) {
  Descriptor fd = OpenPath(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (!fd.ok()) {
    // A socket can't be opened at all (ENXIO), nor a device without its
    // driver: such a path is told from an unreadable file by its status,
    // and the open's error is kept.
    const int openError = errno;
    const bool notRegular = StatPath(path, st) == 0 && !S_ISREG(st->st_mode);
    errno = openError;
    if (notRegular) return RefuseNotRegular(st->st_mode, status, found);
    *status = OpenStatus::kUnreadable;
    return Descriptor();
  }
  if (fstat(fd.get(), st) != 0) {
    *status = OpenStatus::kUnreadable;
    return Descriptor();
  }
  if (!S_ISREG(st->st_mode)) {
    errno = S_ISDIR(st->st_mode) ? EISDIR : EINVAL;
    return RefuseNotRegular(st->st_mode, status, found);
  }
  // O_NONBLOCK is left set: it means nothing to a regular file's reads.
  *status = OpenStatus::kOpened;
  return fd;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool Unchanged(const struct stat& before, const struct stat& after) {
  return before.st_size == after.st_size && before.st_mtim.tv_sec == after.st_mtim.tv_sec &&
         before.st_mtim.tv_nsec == after.st_mtim.tv_nsec;
}

// True when fd is the file that name in dir leads to.
bool NameLeadsTo(int dir, const char* name, int fd) {
  struct stat byName;
  struct stat byHandle;
  return fstatat(dir, name, &byName, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &byHandle) == 0 &&
         SameFile(byName, byHandle);
}

// RenameIfFree's answer when the drop was told to stop while another run
// held the folder's lock.
constexpr int kStoppedWaiting = -2;

// Takes the folder's lock without ever blocking: the run that holds it may
// be stopped for good (Ctrl+Z), so the lock is tried again every few
// milliseconds while this drop has not been told to stop. False, errno set,
// when the lock can't be had; *stopped tells whether the stop ended it.
bool LockFolder(int folder, bool* stopped) {
  *stopped = false;
  for (;;) {
    if (flock(folder, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (g_nDropState.load() == DROP_STOPPING) {
      *stopped = true;
      return false;
    }
    struct timespec pause = {0, 5 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}

// For file systems with neither a rename that refuses to replace nor hard
// links (FAT through FUSE): a plain rename once the name is seen free, with
// the folder locked, so that no other copy of this program can take the name
// in between. Another program could still, in that instant.
int RenameIfFree(int folder, const char* from, const char* to) {
  bool stopped;
  if (!LockFolder(folder, &stopped)) return stopped ? kStoppedWaiting : -1;
  struct stat st;
  int result;
  if (fstatat(folder, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    result = -1;
  } else {
    result = errno == ENOENT ? renameat(folder, from, folder, to) : -1;
  }
  int err = errno;
  flock(folder, LOCK_UN);
  errno = err;
  return result;
}

bool namedTempsOnly = false;

}  // namespace

bool IsLeadByte(unsigned char) { return false; }

bool GetProgramPath(char* buf, size_t size) {
  if (size == 0) return false;
  bool fits;
  if (TestProgramPath(buf, size, &fits)) return fits;
  ssize_t n = readlink("/proc/self/exe", buf, size);
  if (n < 0 || static_cast<size_t>(n) >= size) return false;
  buf[n] = '\0';
  return true;
}

bool SamePath(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

bool PathFits(const char*) { return true; }

bool PathExists(const char* path) {
  struct stat st;
  return StatPath(path, &st) == 0;
}

bool IsFolder(const char* path) {
  struct stat st;
  return StatPath(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateFolder(const char* path) {
  AtPath at(path);
  return at.ok() && mkdirat(at.dir(), at.rest(), 0777) == 0;
}

FILE* OpenRead(const char* path, OpenStatus* status, const char** found) {
  OpenStatus ignored;
  if (!status) status = &ignored;
  struct stat st;
  Descriptor fd = OpenRegular(path, status, found, &st);
  if (!fd.ok()) return nullptr;
  FILE* file = fdopen(fd.get(), "rb");
  if (!file) {
    *status = OpenStatus::kUnreadable;
    return nullptr;
  }
  fd.Release();  // the stream has it now
  return file;
}

struct SourceFile::State {
  Descriptor fd;
  struct stat opened;  // its status when it was opened
};

SourceFile::SourceFile() = default;
SourceFile::~SourceFile() = default;

bool SourceFile::Open(const char* path, OpenStatus* status, const char** found) {
  state_.reset(new (std::nothrow) State);
  if (!state_) {
    errno = ENOMEM;
    *status = OpenStatus::kUnreadable;
    return false;
  }
  state_->fd = OpenRegular(path, status, found, &state_->opened);
  if (state_->fd.ok()) return true;
  state_.reset();
  return false;
}

bool SourceFile::IsOpen() const { return state_ != nullptr; }

size_t SourceFile::ReadAt(uint64_t offset, void* buffer, size_t size) {
  if (!state_) return 0;
  size_t done = 0;
  while (done < size) {
    ssize_t n = pread(state_->fd.get(), static_cast<char*>(buffer) + done, size - done,
                      static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

uint64_t SourceFile::Size() const { return state_ ? static_cast<uint64_t>(state_->opened.st_size) : 0; }

bool GetFileSize(const char* path, uint64_t* size) {
  struct stat st;
  if (StatPath(path, &st) != 0) return false;
  *size = static_cast<uint64_t>(st.st_size);
  return true;
}

void DescribeLastError(char* buf, size_t size) {
  if (size == 0) return;
  std::snprintf(buf, size, "%s", errno ? std::strerror(errno) : "the source ended early");
}

ErrorKind LastErrorKind() {
  switch (errno) {
    case ENOSPC:
    case EDQUOT: return ErrorKind::kDiskFull;
    case EROFS: return ErrorKind::kReadOnly;
    default: return ErrorKind::kOther;
  }
}

// A copy is written to an unnamed file (O_TMPFILE) where the file system
// has them: a copy killed part-way leaves nothing at all. Elsewhere it is
// written under a temporary dot-name, which its writer holds an exclusive
// lock on from before its first byte until it is published or removed; a
// leftover is removed only by whoever takes that lock, which a live
// writer never gives up.
// The copy's descriptor is closed once it is named: from then on only its
// folder's handle is needed, to put the name on disk.
struct CopyJob::State {
  std::shared_ptr<SharedFolder> folderHandle;
  int folder = -1;  // folderHandle's descriptor
  Descriptor fd;
  std::string tempName;  // empty for an unnamed file
  bool published = false;
  uint64_t size = 0;
  std::string error;
  ErrorKind errorKind = ErrorKind::kOther;

  ~State() { Discard(); }

  // Drops an unpublished copy: an unnamed file vanishes with its handle; a
  // named one is removed while its lock is still held.
  void Discard() {
    if (!fd.ok()) return;
    if (!published && !tempName.empty() && NameLeadsTo(folder, tempName.c_str(), fd.get())) {
      unlinkat(folder, tempName.c_str(), 0);
    }
    CloseCopy();
  }

  void CloseCopy() {
    fd.Reset();
    --copyHandles;
  }

  void NoteError(const char* what) {
    char message[256];
    DescribeLastError(message, sizeof message);
    error = std::string(what) + ": " + message;
    errorKind = LastErrorKind();
  }

  bool OpenUnnamed() {
#ifdef O_TMPFILE
    if (namedTempsOnly) return false;
    fd = Descriptor(openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (!fd.ok()) return false;
    ++copyHandles;
    return true;
#else
    return false;
#endif
  }

  bool OpenNamed() {
    static unsigned long counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string name = CopyTempName(static_cast<unsigned long>(getpid()), ++counter);
      fd = Descriptor(openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
      if (!fd.ok()) {
        if (errno == EEXIST) continue;
        return false;
      }
      // A cleaner may have taken the lock first and removed the name; then
      // this file is no longer ours to write, and another name is tried.
      ++copyHandles;
      if (flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && NameLeadsTo(folder, name.c_str(), fd.get())) {
        tempName = name;
        return true;
      }
      CloseCopy();
    }
    errno = EEXIST;
    return false;
  }
};

CopyJob::CopyJob() = default;
CopyJob::~CopyJob() = default;

CopyResult CopyJob::Write(SourceFile& source, const char* folder) {
  state_.reset(new (std::nothrow) State);
  if (!state_) return CopyResult::kFailed;
  State& s = *state_;
  // A source that could not be opened left its error to be noted here.
  if (!source.state_) {
    s.NoteError("cannot open the source");
    return CopyResult::kFailed;
  }
  const int in = source.state_->fd.get();
  const struct stat& before = source.state_->opened;
  s.folderHandle = OpenSharedFolder(folder);
  if (s.folderHandle) s.folder = s.folderHandle->fd.get();
  if (s.folder < 0 || !(s.OpenUnnamed() || s.OpenNamed())) {
    s.NoteError("cannot create the copy");
    return CopyResult::kFailed;
  }

  // The size measured at the open is copied, no more: a source that grows or
  // shrinks meanwhile shows in its status afterwards.
  s.size = static_cast<uint64_t>(before.st_size);
  bool copied = CopyBytes(in, s.fd.get(), s.size);
  const bool endedEarly = !copied && errno == 0;
  if (!copied) s.NoteError("cannot copy");
  struct stat after;
  bool changed = fstat(in, &after) != 0 || !Unchanged(before, after) || endedEarly;
  if (changed || !copied) {
    s.Discard();
    if (!changed) return CopyResult::kFailed;
    s.error = "the source changed while it was copied";
    return CopyResult::kSourceChanged;
  }

  // Like the Windows copy, the copy keeps the source's modification time.
  struct timespec times[2] = {before.st_atim, before.st_mtim};
  (void)futimens(s.fd.get(), times);
#if defined(__linux__) && defined(SYNC_FILE_RANGE_WRITE)
  // Starts writing the copy out now, without waiting: the batch's flush
  // then finds most of its bytes on their way already.
  (void)sync_file_range(s.fd.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
  return CopyResult::kCopied;
}

CopyResult CopyJob::Publish(const char* dest) {
  if (!state_ || !state_->fd.ok()) return CopyResult::kFailed;
  State& s = *state_;
  const char* slash = std::strrchr(dest, '/');
  const char* name = slash ? slash + 1 : dest;
  int result;
  if (s.tempName.empty()) {
    // linkat never replaces: an existing name fails it with EEXIST.
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", s.fd.get());
    result = linkat(AT_FDCWD, self, s.folder, name, AT_SYMLINK_FOLLOW);
#ifdef AT_EMPTY_PATH
    if (result != 0 && errno == ENOENT) result = linkat(s.fd.get(), "", s.folder, name, AT_EMPTY_PATH);
#endif
  } else {
    result = -1;
#if defined(__linux__) && defined(SYS_renameat2)
    result = static_cast<int>(syscall(SYS_renameat2, s.folder, s.tempName.c_str(), s.folder, name, 1u));
#endif
    // Without a rename that refuses to replace, a link does the same.
    if (result != 0 && errno != EEXIST) {
      result = linkat(s.folder, s.tempName.c_str(), s.folder, name, 0);
      if (result == 0) unlinkat(s.folder, s.tempName.c_str(), 0);
    }
    if (result != 0 && (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS || errno == EMLINK)) {
      result = RenameIfFree(s.folder, s.tempName.c_str(), name);
    }
  }
  if (result == kStoppedWaiting) {
    s.error = "cannot name the copy: stopped while another run held its day folder";
    return CopyResult::kFailed;
  }
  if (result != 0) {
    if (errno == EEXIST) return CopyResult::kExists;
    s.NoteError("cannot name the copy");
    return CopyResult::kFailed;
  }
  s.published = true;
  s.CloseCopy();
  return CopyResult::kCopied;
}

uint64_t CopyJob::Size() const { return state_ ? state_->size : 0; }
const char* CopyJob::Error() const { return state_ ? state_->error.c_str() : ""; }
ErrorKind CopyJob::ErrorKindOf() const { return state_ ? state_->errorKind : ErrorKind::kOther; }

namespace {

// What the process may open beyond the copies: its standard streams and
// whatever it held already are counted at the first call; this margin is for
// the files opened for a moment (the source being filed, the archive file
// it is compared with, a folder listed or cleaned, a long path resolved)
// and the libraries' own.
constexpr size_t kSpareDescriptors = 16;
// One copy and its folder: the least a filing can do with.
constexpr size_t kLeastBudget = 2;

}  // namespace

size_t CopyHandleBudget() {
  static const size_t budget = [] {
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return kLeastBudget;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < limit.rlim_max) {
      struct rlimit raised = limit;
      raised.rlim_cur = limit.rlim_max;
      if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    const size_t most = limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > SIZE_MAX
                            ? SIZE_MAX
                            : static_cast<size_t>(limit.rlim_cur);
    const size_t open = OpenDescriptors();
    const size_t taken = open - std::min(open, CopyHandlesInUse()) + kSpareDescriptors;
    return most > taken + kLeastBudget ? most - taken : kLeastBudget;
  }();
  return budget;
}

size_t CopyHandlesInUse() { return copyHandles.load(); }

// One syncfs for each file system flushes every copy on it, data, inodes
// and folder entries, in one go: far cheaper than a flush per file when a
// drop writes many. Elsewhere each file and its folder are flushed.
bool SyncCopies(CopyJob* const* jobs, size_t count) {
  bool ok = true;
#if defined(__linux__) && defined(SYS_syncfs)
  // Copies into one folder share its descriptor: each folder is asked for
  // its file system once.
  std::set<int> folders;
  std::set<dev_t> flushed;
  for (size_t i = 0; i < count; ++i) {
    CopyJob::State* s = jobs[i]->state_.get();
    if (!s || s->folder < 0) {
      ok = false;
      continue;
    }
    if (!folders.insert(s->folder).second) continue;
    struct stat st;
    if (fstat(s->folder, &st) != 0) {
      ok = false;
      continue;
    }
    if (!flushed.insert(st.st_dev).second) continue;
    if (syscall(SYS_syncfs, s->folder) != 0) ok = false;
  }
#else
  for (size_t i = 0; i < count; ++i) {
    CopyJob::State* s = jobs[i]->state_.get();
    // A named copy's bytes went to disk before its name was given.
    if (!s || s->folder < 0 || (s->fd.ok() && fsync(s->fd.get()) != 0) || fsync(s->folder) != 0) ok = false;
  }
#endif
  return ok;
}

void RemoveStaleCopies(const char* folder) {
  Descriptor dir = OpenPath(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (!dir.ok()) return;
  FolderStream entries = ListFolder(Descriptor(dup(dir.get())));
  if (!entries) return;
  while (struct dirent* e = readdir(entries.get())) {
    if (!IsCopyTempName(e->d_name)) continue;
    Descriptor fd(openat(dir.get(), e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // The lock is free only when no live writer holds the file.
    if (fd.ok() && flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && NameLeadsTo(dir.get(), e->d_name, fd.get())) {
      unlinkat(dir.get(), e->d_name, 0);
    }
  }
}

void UseNamedTempFilesForTesting(bool namedOnly) { namedTempsOnly = namedOnly; }

bool GetFolderId(const char* path, FolderId* id) {
  struct stat st;
  if (StatPath(path, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  id->volume = static_cast<uint64_t>(st.st_dev);
  id->index = static_cast<uint64_t>(st.st_ino);
  return true;
}

namespace {

// The order NTFS keeps a folder's names in: ordinal, with letters compared
// as capitals. Names that differ only in case (which NTFS can't hold) fall
// back to their bytes, so the order is total.
bool NtfsOrder(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

}  // namespace

// The listing is taken in NTFS's order, so photos of one second are numbered
// alike on every file system.
bool FolderSearch::Start(const char* pattern) {
  Close();
  failed_ = false;
  error_.clear();
  // The pattern is "<folder>/*.*"; every entry matches it.
  const char* tail = std::strrchr(pattern, '/');
  if (!tail || std::strcmp(tail, "/*.*") != 0) return false;
  std::string folder(pattern, static_cast<size_t>(tail - pattern));
  if (folder.empty()) folder = "/";
  FolderStream dir = ListFolder(OpenPath(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) {
    Fail();
    return false;
  }
  state_.reset(new (std::nothrow) State);
  if (!state_) {
    errno = ENOMEM;
    Fail();
    return false;
  }
  for (;;) {
    errno = 0;
    struct dirent* e = readdir(dir.get());
    if (!e) {
      if (errno != 0) Fail();
      break;
    }
    state_->names.emplace_back(e->d_name);
  }
  dir.reset();
  std::sort(state_->names.begin(), state_->names.end(), NtfsOrder);
  if (state_->names.empty()) {
    Close();
    return false;
  }
  return true;
}

}  // namespace os
