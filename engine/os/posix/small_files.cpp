// Small files kept beside the photos, on the POSIX side.
#include "small_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#if defined(__linux__)
#include <sys/syscall.h>
#endif

#include "at_path.h"
#include "errors.h"
#include "shared_folder.h"
#include "temp_file_lock.h"
#include "sum_journal.h"

namespace os {
namespace {

// The folder a path lies in and its last name.
void SplitPath(const char* path, std::string* folder, std::string* name) {
  const std::string whole(path);
  const size_t slash = whole.rfind('/');
  *folder = slash == std::string::npos ? "." : slash == 0 ? "/" : whole.substr(0, slash);
  *name = slash == std::string::npos ? whole : whole.substr(slash + 1);
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t wrote = write(fd, data, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      if (wrote == 0) errno = EIO;
      return false;
    }
    data += wrote;
    size -= static_cast<size_t>(wrote);
  }
  return true;
}

// True when one syncfs through folder puts all that was written on its
// file system on the storage: the local kinds the copies' batch flush
// relies on (SharedFolder::FileSystem).
bool SyncfsReaches(SharedFolder& folder) {
#if defined(__linux__) && defined(SYS_syncfs)
  dev_t device;
  bool batch = false;
  return folder.FileSystem(&device, &batch) && batch;
#else
  (void)folder;
  return false;
#endif
}

bool Syncfs(SharedFolder& folder, const char* path, Error* error) {
#if defined(__linux__) && defined(SYS_syncfs)
  if (syscall(SYS_syncfs, folder.fd.handle().get()) == 0) return true;
#endif
  return Fail(error, SystemError(errno, "cannot flush", path));
}

// Puts what was written to fd on disk, as the copies' flush does: one
// syncfs where it reaches the storage, else the file's own flush.
bool FlushFile(SharedFolder& folder, int fd, const char* path, Error* error) {
  if (SyncfsReaches(folder)) return Syncfs(folder, path, error);
  return fsync(fd) == 0 || Fail(error, SystemError(errno, "cannot flush", path));
}

// Puts a name given in folder on disk: a syncfs where it reaches the
// storage; elsewhere through the mount, the folder's flush and a flush of
// the named file opened for writing, since some FUSE daemons (fuse2fs)
// write out nothing on a folder's flush.
bool FlushName(SharedFolder& folder, const std::string& name, const char* path, Error* error) {
  if (SyncfsReaches(folder)) return Syncfs(folder, path, error);
  const int dir = folder.fd.handle().get();
  if (fsync(dir) != 0) return Fail(error, SystemError(errno, "cannot flush", path));
  Descriptor named(openat(dir, name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
  // gvfsd-fuse opens no existing file for writing but to replace it: a
  // flush through a reading handle is what it takes.
  if (!named.ok() && errno == EOPNOTSUPP) named = Descriptor(openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!named.ok() || fsync(named.get()) != 0) return Fail(error, SystemError(errno, "cannot flush", path));
  return true;
}

// The counter of this process's replacements' temporary names.
std::atomic<unsigned long> tempCounter{1u << 20};

}  // namespace

bool ReadSmallFile(const char* path, std::string* bytes, bool* exists, Error* error) {
  bytes->clear();
  *exists = false;
  Descriptor fd = OpenPath(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (!fd.ok()) return errno == ENOENT || Fail(error, SystemError(errno, "cannot open", path));
  struct stat st;
  if (fstat(fd.get(), &st) != 0) return Fail(error, SystemError(errno, "cannot read", path));
  if (!S_ISREG(st.st_mode)) return Fail(error, Error(ErrorKind::kNotRegular, std::string("cannot read ") + path, "not a file"));
  *exists = true;
  char block[16384];
  for (;;) {
    const ssize_t got = read(fd.get(), block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Fail(error, SystemError(errno, "cannot read", path));
    if (got == 0) return true;
    bytes->append(block, static_cast<size_t>(got));
  }
}

bool AppendDurably(const char* path, const std::string& bytes, Error* error) {
  std::string folderPath, name;
  SplitPath(path, &folderPath, &name);
  std::shared_ptr<SharedFolder> folder = OpenSharedFolder(folderPath.c_str(), error);
  if (!folder) return false;
  const int dir = folder->fd.handle().get();
  bool made = false;
  Descriptor fd(openat(dir, name.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.ok() && errno == ENOENT) {
    fd = Descriptor(openat(dir, name.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    made = fd.ok();
  }
  if (!fd.ok()) return Fail(error, SystemError(errno, "cannot open", path));
  struct stat st;
  if (fstat(fd.get(), &st) != 0) return Fail(error, SystemError(errno, "cannot write", path));
  std::string text;
  char last = '\n';
  if (st.st_size > 0 && pread(fd.get(), &last, 1, st.st_size - 1) != 1) last = '\0';
  if (last != '\n') text += '\n';
  text += bytes;
  Error flushError;
  if (!WriteAll(fd.get(), text.data(), text.size()) || !FlushFile(*folder, fd.get(), path, &flushError)) {
    const Error failure = flushError.ok() ? SystemError(errno, "cannot write", path) : flushError;
    // What part of it went in is taken back: no line stands for a sum
    // that was not kept.
    if (ftruncate(fd.get(), st.st_size) == 0) (void)fsync(fd.get());
    return Fail(error, failure);
  }
  // A syncfs has put a new name on disk with the bytes; elsewhere the
  // folder's flush, then this handle's own, which is open for writing: a
  // second handle for writing would end rclone's upload of this one.
  if (made && !SyncfsReaches(*folder) && (fsync(dir) != 0 || fsync(fd.get()) != 0)) {
    return Fail(error, SystemError(errno, "cannot flush", path));
  }
  // rclone writes the file to the server only as it is closed, and says
  // there whether it could.
  if (close(fd.Release()) != 0) return Fail(error, SystemError(errno, "cannot write", path));
  return true;
}

bool ReplaceDurably(const char* folderPath, const char* name, const std::string& bytes, Error* error) {
  const std::string path = std::string(folderPath) + '/' + name;
  std::shared_ptr<SharedFolder> folder = OpenSharedFolder(folderPath, error);
  if (!folder) return false;
  const int dir = folder->fd.handle().get();
  std::string temp;
  Descriptor fd;
  do {
    temp = SumTempName(tempCounter++);
    fd = Descriptor(openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  } while (!fd.ok() && errno == EEXIST);
  if (!fd.ok()) return Fail(error, SystemError(errno, "cannot write", path.c_str()));
  Error flushError;
  const bool flushed =
      WriteAll(fd.get(), bytes.data(), bytes.size()) && FlushFile(*folder, fd.get(), path.c_str(), &flushError);
  // Closed before its rename: an SMB server refuses to rename a file that
  // is still open.
  const int writeErrno = errno;
  fd.Reset();
  if (!flushed || RenameInFolder(dir, temp.c_str(), name) != 0) {
    const Error failure =
        flushError.ok() ? SystemError(flushed ? errno : writeErrno, "cannot write", path.c_str()) : flushError;
    (void)unlinkat(dir, temp.c_str(), 0);
    return Fail(error, failure);
  }
  return FlushName(*folder, name, path.c_str(), error);
}

bool RemoveFile(const char* path, Error* error) {
  std::string folderPath, name;
  SplitPath(path, &folderPath, &name);
  Descriptor folder = OpenPath(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (!folder.ok()) return Fail(error, SystemError(errno, "cannot open the folder", folderPath.c_str()));
  if (unlinkat(folder.get(), name.c_str(), 0) != 0 && errno != ENOENT) {
    return Fail(error, SystemError(errno, "cannot remove", path));
  }
  return true;
}

}  // namespace os
