// The copy's steps on the POSIX side: an unnamed file (or a locked
// dot-name), the kernel's copy, and a name given by a link or a rename
// that never replaces.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#if defined(__linux__)
#include <sys/syscall.h>
#endif

#include "copy_block.h"
#include "copy_owner.h"
#include "errors.h"
#include "file_states.h"
#include "temp_file_lock.h"
#include "test_settings.h"

namespace os {
namespace {

// Copies of at least this size have their write-out started as they are
// written (see KeepTimesOf).
constexpr off_t kWriteOutHintSize = 256 * 1024;

bool WriteAll(int fd, const char* data, size_t size, Error* error) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(error, SystemError(errno, "cannot copy"));
    if (n == 0) return Fail(error, SystemError(EIO, "cannot copy"));
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Copies up to size bytes of in to out from its first byte through blocks
// (sink's, when given): *arrived tells how many came, fewer when in ended
// early.
bool CopyThroughBlocks(int in, int out, uint64_t size, CopySink* sink, uint64_t* arrived, Error* error) {
  CopyBlock own;
  for (uint64_t& from = *arrived; from < size;) {
    char* const buffer = sink ? sink->Block() : own.get();
    if (!buffer) return Fail(error, SystemError(ENOMEM, "cannot copy"));
    const size_t room = sink ? CopySink::kBlockSize : CopyBlock::kSize;
    const uint64_t left = size - from;
    const size_t want = left < room ? static_cast<size_t>(left) : room;
    ssize_t n;
    do {
      n = pread(in, buffer, want, static_cast<off_t>(from));
    } while (n < 0 && errno == EINTR);
    const bool written = n > 0 && WriteAll(out, buffer, static_cast<size_t>(n), error);
    if (sink) sink->Take(buffer, written ? static_cast<size_t>(n) : 0);
    if (n < 0) return Fail(error, SystemError(errno, "cannot copy"));
    if (n == 0) break;
    if (!written) return false;
    from += static_cast<uint64_t>(n);
  }
  return true;
}

// Copies up to size bytes of in to out, from in's first byte: the kernel's
// in-place copy where it can and no sink is to see the bytes, the
// program's blocks where it can't. *arrived tells how many came: fewer
// when in ended early.
bool CopyBytes(int in, int out, uint64_t size, CopySink* sink, uint64_t* arrived, Error* error) {
  *arrived = 0;
#if defined(__linux__) && defined(SYS_copy_file_range)
  while (!sink && *arrived < size) {
    const uint64_t left = size - *arrived;
    size_t chunk = left < (uint64_t{1} << 30) ? static_cast<size_t>(left) : size_t{1} << 30;
    loff_t at = static_cast<loff_t>(*arrived);
    ssize_t n = syscall(SYS_copy_file_range, in, &at, out, nullptr, chunk, 0u);
    if (n > 0) {
      *arrived += static_cast<uint64_t>(n);
      continue;
    }
    if (n == 0) return true;
    if (errno == EINTR) continue;
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) break;
    return Fail(error, SystemError(errno, "cannot copy"));
  }
  if (*arrived == size) return true;
#endif
  return CopyThroughBlocks(in, out, size, sink, arrived, error);
}

// Takes the folder's lock without ever blocking: the run that holds it may
// be stopped for good (Ctrl+Z), so the lock is tried again every few
// milliseconds while stop does not say otherwise.
bool LockFolder(int folder, StopQuery stop, Error* error) {
  for (;;) {
    if (flock(folder, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return Fail(error, SystemError(errno, "cannot name the copy"));
    if (stop && stop()) {
      return Fail(error, Error(ErrorKind::kOther, "cannot name the copy", "stopped while another run held its day folder"));
    }
    PauseBriefly();
  }
}

// True when name comes to be seen in folder within a moment: a mount may
// show a name another machine has just made as free for about a second.
bool NameAppears(int folder, const char* name) {
  for (int pause = 0; pause < 300; ++pause) {
    struct stat st;
    if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0) return true;
    PauseBriefly();
  }
  return false;
}

Error CopyTaken() {
  return Error(ErrorKind::kCopyTaken, "cannot name the copy",
               "another run took its temporary file for a leftover while this one was stopped");
}

// The reservation at to, this copy's own by the text it holds, removed
// when a step after its making failed; the claim goes back to being the
// copy's temporary name, for another name to be tried.
bool LetGo(int folder, const char* folderPath, const char* to, const std::string& claim, const std::string& text,
           const std::string& temp, Error* error) {
  if (!text.empty()) RemoveReservation((std::string(folderPath) + '/' + to).c_str(), text, 0);
  if (RenameInFolder(folder, claim.c_str(), temp.c_str()) != 0 && errno == ENOENT) return Fail(error, CopyTaken());
  return false;
}

}  // namespace

// For file systems with neither a rename that refuses to replace nor hard
// links (FAT and exFAT through FUSE, sshfs without hard links, many SMB
// shares): the copy's temporary is renamed to its claim on the name
// (copy_owner.h), the name is reserved by an exclusive create, which the
// file system (a share's server) grants to one caller only, holding the
// claim's name, and the claim is then renamed over its own reservation.
// That rename fails once another run has taken the claim, having found its
// maker gone: then the name is no longer this copy's, and nothing there is
// touched. The folder's lock keeps this program's runs on this machine
// from even trying one name at once. The copy is closed first: some
// shares refuse to rename an open file.
bool CopyJob::State::NameByReservation(const char* to, Error* error) {
  const int folder = folderFd();
  const char* folderPath = this->folder->path.c_str();
  CloseNamed();
  const std::string claim = CopyClaimName(tempName, to);
  if (RenameInFolder(folder, tempName.c_str(), claim.c_str()) != 0) {
    return Fail(error, errno == ENOENT ? CopyTaken() : SystemError(errno, "cannot name the copy"));
  }
  Descriptor reserved(openat(folder, to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!reserved.ok()) {
    // sshfs answers an exclusive create that the server refused because
    // the name exists with EPERM, when this mount still saw the name free.
    const int refused = errno;
    Fail(error, SystemError(refused == EPERM && NameAppears(folder, to) ? EEXIST : refused, "cannot name the copy"));
    return LetGo(folder, folderPath, to, claim, std::string(), tempName, error);
  }
  const std::string text = claim + '\n';
  bool written = WriteAll(reserved.get(), text.data(), text.size(), error);
  // rclone makes the file on the server only as it is closed.
  if (close(reserved.Release()) != 0 && written) written = Fail(error, SystemError(errno, "cannot name the copy"));
  if (written && RenameInFolder(folder, claim.c_str(), to) == 0) return true;
  if (written && errno == ENOENT) {
    RemoveReservation((std::string(folderPath) + '/' + to).c_str(), text, 0);
    return Fail(error, CopyTaken());
  }
  // A file system whose rename never replaces: the reservation is moved
  // away on proof that it is still this copy's, and the rename alone can't
  // replace anything either.
  if (written && errno == EEXIST && RemoveReservation((std::string(folderPath) + '/' + to).c_str(), text, 0)) {
    if (RenameInFolder(folder, claim.c_str(), to) == 0) return true;
    Fail(error, errno == ENOENT ? CopyTaken() : SystemError(errno, "cannot name the copy"));
    return LetGo(folder, folderPath, to, claim, std::string(), tempName, error);
  }
  if (written) Fail(error, SystemError(errno, "cannot name the copy"));
  return LetGo(folder, folderPath, to, claim, written ? text : std::string(), tempName, error);
}

bool CopyJob::State::ReserveAndRename(const char* to, StopQuery stop, Error* error) {
  if (!LockFolder(folderFd(), stop, error)) return false;
  const bool named = NameByReservation(to, error);
  flock(folderFd(), LOCK_UN);
  return named;
}

bool CopyJob::State::Create(const char* folderPath, Error* error) {
  folder = OpenSharedFolder(folderPath, error);
  return folder && (OpenUnnamed(error) || OpenNamed(error));
}

bool CopyJob::State::OpenUnnamed(Error* error) {
#ifdef O_TMPFILE
  if (!UnnamedTempFilesAllowed() || RefusedBefore(*folder, Refusal::kUnnamedFile)) return false;
  fd = CountedHandle<Descriptor>(Descriptor(openat(folderFd(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666)));
  if (fd.ok()) return true;
  if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOSYS) {
    NoteRefused(*folder, Refusal::kUnnamedFile);
  }
  return Fail(error, SystemError(errno, "cannot create the copy"));
#else
  (void)error;
  return false;
#endif
}

bool CopyJob::State::OpenNamed(Error* error) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = OwnTempName();
    fd = CountedHandle<Descriptor>(
        Descriptor(openat(folderFd(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666)));
    if (!fd.ok()) {
      if (errno == EEXIST) continue;
      return Fail(error, SystemError(errno, "cannot create the copy"));
    }
    // A cleaner may have taken the lock first and removed the name; then
    // this file is no longer ours to write, and another name is tried.
    if (LockTempFile(folderFd(), name.c_str(), fd.handle().get())) {
      tempName = name;
      return true;
    }
    fd.Reset();
  }
  return Fail(error, SystemError(EEXIST, "cannot create the copy"));
}

bool CopyJob::State::CopyFrom(const SourceFile::State& source, uint64_t size, CopySink* sink, uint64_t* arrived,
                              Error* error) {
  return CopyBytes(source.fd.get(), fd.handle().get(), size, sink, arrived, error);
}

void CopyJob::State::KeepTimesOf(const SourceFile::State& source) {
  struct timespec times[2] = {source.opened.st_atim, source.opened.st_mtim};
  (void)futimens(fd.handle().get(), times);
#if defined(__linux__) && defined(SYNC_FILE_RANGE_WRITE)
  // Starts writing a large copy out now, without waiting: the batch's flush
  // then finds most of its bytes on their way already. A small copy is left
  // to the batch's flush, which writes many of them in one go: started one
  // by one, each costs the kernel more than its bytes.
  if (source.opened.st_size >= kWriteOutHintSize) (void)sync_file_range(fd.handle().get(), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

// The name is removed only once the file is closed: FUSE keeps a name
// removed from an open file as a hidden second name (".fuse_hidden...")
// until the close, and for good if its daemon ends first. Once the file is
// closed another run may remove its name first, which is as good.
void CopyJob::State::Discard() {
  RemoveLinkedTemp();
  // The temporary name is this copy's own, never given to another (a
  // cleaner that took it moved it to a name of its own): it is removed by
  // name, as smbnetfs gives no inode that would tell it is still this file.
  const bool named = !published && !tempName.empty();
  fd.Reset();
  if (named) RemoveClosedTemp();
}

// smbnetfs may still hold the file open on the server for a second or more
// after its close, and the server refuses to remove an open file meanwhile.
void CopyJob::State::RemoveClosedTemp() {
  for (int pause = 0; pause < 1000; ++pause) {
    if (unlinkat(folderFd(), tempName.c_str(), 0) == 0 || (errno != EBUSY && errno != EACCES && errno != EPERM)) return;
    PauseBriefly();
  }
}

void CopyJob::State::CloseNamed() {
  if (!fd.ok()) return;
  fd.Reset();
  closed = true;
}

bool CopyJob::State::RemoveLinkedTemp() {
  if (!tempLinked) return false;
  tempLinked = false;
  unlinkat(folderFd(), tempName.c_str(), 0);
  return true;
}

bool CopyJob::Publish(const char* dest, StopQuery stop, Error* error) {
  if (!state_ || !(state_->fd.ok() || state_->closed)) {
    return Fail(error, Error(ErrorKind::kOther, "cannot name the copy", "it was not written"));
  }
  State& s = *state_;
  const int folder = s.folderFd();
  const char* slash = std::strrchr(dest, '/');
  const char* name = slash ? slash + 1 : dest;
  if (s.tempName.empty()) {
    // linkat never replaces: an existing name fails it with EEXIST.
    const int self = s.fd.handle().get();
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", self);
    int result = linkat(AT_FDCWD, link, folder, name, AT_SYMLINK_FOLLOW);
#ifdef AT_EMPTY_PATH
    if (result != 0 && errno == ENOENT) result = linkat(self, "", folder, name, AT_EMPTY_PATH);
#endif
    if (result != 0) return Fail(error, SystemError(errno, "cannot name the copy"));
  } else {
    int result = -1;
    errno = EPERM;
#if defined(__linux__) && defined(SYS_renameat2)
    if (ReplacingRenameAllowed() && !s.closed && s.folder->RenamesExclusively() &&
        !RefusedBefore(*s.folder, Refusal::kRenameNoReplace)) {
      result = static_cast<int>(syscall(SYS_renameat2, folder, s.tempName.c_str(), folder, name, 1u));
      if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        NoteRefused(*s.folder, Refusal::kRenameNoReplace);
        errno = EPERM;
      }
    }
#endif
    // Without a rename that refuses to replace, a link does the same.
    if (result != 0 && errno != EEXIST && ReplacingRenameAllowed() && !s.closed &&
        !RefusedBefore(*s.folder, Refusal::kLink)) {
      result = linkat(folder, s.tempName.c_str(), folder, name, 0);
      if (result != 0 && (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS)) {
        NoteRefused(*s.folder, Refusal::kLink);
      }
      if (result == 0) {
        // The temporary name goes only once the file is closed (Discard);
        // through FUSE, later still: see RemoveLinkedTemp.
        s.published = true;
        s.tempLinked = true;
        s.fd.Reset();
        dev_t device;
        bool batchFlushes;
        if (s.folder->FileSystem(&device, &batchFlushes) && batchFlushes) s.RemoveLinkedTemp();
      }
    }
    // rclone answers a link it does not implement with EIO.
    const bool refused = errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS || errno == EMLINK || errno == EIO;
    if (result != 0 && (refused || s.closed)) {
      if (!s.ReserveAndRename(name, stop, error)) return false;
    } else if (result != 0) {
      return Fail(error, SystemError(errno, "cannot name the copy"));
    }
  }
  s.published = true;
  s.name = name;
  s.fd.Reset();
  return true;
}

bool CopiesOverlap(const char* folder) {
  std::shared_ptr<SharedFolder> shared = OpenSharedFolder(folder, nullptr);
  return shared && shared->ServesRequestsAtOnce();
}

}  // namespace os
