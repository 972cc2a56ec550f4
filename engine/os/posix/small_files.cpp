// Small files kept beside the photos, on the POSIX side.
#include "small_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <set>
#include <string>
#include <vector>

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
// storage, elsewhere through the mount as the copies' names are.
bool FlushName(SharedFolder& folder, const std::string& name, const char* path, Error* error) {
  if (SyncfsReaches(folder)) return Syncfs(folder, path, error);
  return FlushNamesIn(folder, name, error);
}

// The counter of this process's replacements' temporary names.
std::atomic<unsigned long> tempCounter{1u << 20};

}  // namespace

struct SmallFileFlush::State {
  struct Append {
    std::shared_ptr<SharedFolder> folder;
    std::string name;
    off_t before;  // its length before, to take back
  };
  struct Replacement {
    std::shared_ptr<SharedFolder> folder;
    std::string temp;
    std::string name;
  };
  std::vector<Append> appends;
  std::vector<Replacement> replacements;
  std::vector<std::shared_ptr<SharedFolder>> namedIn;  // names given, not yet on disk

  // One syncfs for each file system that what is left here lies on.
  bool SyncAll(Error* error) {
    std::set<dev_t> done;
    bool ok = true;
    auto sync = [&](SharedFolder& folder) {
      dev_t device;
      bool batch;
      if (folder.FileSystem(&device, &batch) && done.insert(device).second) {
        ok = Syncfs(folder, folder.path.c_str(), error) && ok;
      }
    };
    for (Append& append : appends) sync(*append.folder);
    for (Replacement& replacement : replacements) sync(*replacement.folder);
    for (auto& folder : namedIn) sync(*folder);
    return ok;
  }

  void TakeBack() {
    for (Append& append : appends) {
      Descriptor fd(openat(append.folder->fd.handle().get(), append.name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
      if (fd.ok() && ftruncate(fd.get(), append.before) == 0) (void)fsync(fd.get());
    }
    for (Replacement& replacement : replacements) {
      (void)unlinkat(replacement.folder->fd.handle().get(), replacement.temp.c_str(), 0);
    }
  }
};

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

bool AppendDurably(const char* path, const std::string& bytes, Error* error, SmallFileFlush* together) {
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
  const bool deferred = together && SyncfsReaches(*folder);
  Error flushError;
  if (!WriteAll(fd.get(), text.data(), text.size()) ||
      (!deferred && !FlushFile(*folder, fd.get(), path, &flushError))) {
    const Error failure = flushError.ok() ? SystemError(errno, "cannot write", path) : flushError;
    // What part of it went in is taken back: no line stands for a sum
    // that was not kept.
    if (ftruncate(fd.get(), st.st_size) == 0) (void)fsync(fd.get());
    return Fail(error, failure);
  }
  if (deferred) {
    together->state_->appends.push_back({folder, name, st.st_size});
    return true;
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

bool ReplaceDurably(const char* folderPath, const char* name, const std::string& bytes, Error* error,
                    SmallFileFlush* together) {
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
  const bool deferred = together && SyncfsReaches(*folder);
  Error flushError;
  const bool flushed = WriteAll(fd.get(), bytes.data(), bytes.size()) &&
                       (deferred || FlushFile(*folder, fd.get(), path.c_str(), &flushError));
  // Closed before its rename: an SMB server refuses to rename a file that
  // is still open.
  const int writeErrno = errno;
  fd.Reset();
  if (flushed && deferred) {
    together->state_->replacements.push_back({folder, temp, name});
    return true;
  }
  if (!flushed || RenameInFolder(dir, temp.c_str(), name) != 0) {
    const Error failure =
        flushError.ok() ? SystemError(flushed ? errno : writeErrno, "cannot write", path.c_str()) : flushError;
    (void)unlinkat(dir, temp.c_str(), 0);
    return Fail(error, failure);
  }
  return FlushName(*folder, name, path.c_str(), error);
}

SmallFileFlush::SmallFileFlush() : state_(new State) {}
SmallFileFlush::~SmallFileFlush() = default;

bool SmallFileFlush::Flush(Error* error) {
  State& s = *state_;
  if (s.appends.empty() && s.replacements.empty()) return true;
  const bool flushed = s.SyncAll(error);
  if (!flushed) s.TakeBack();
  s.appends.clear();
  s.namedIn.clear();
  for (State::Replacement& replacement : s.replacements) {
    const int dir = replacement.folder->fd.handle().get();
    if (flushed && RenameInFolder(dir, replacement.temp.c_str(), replacement.name.c_str()) == 0) {
      s.namedIn.push_back(replacement.folder);
    } else if (flushed) {
      (void)unlinkat(dir, replacement.temp.c_str(), 0);
    }
  }
  s.replacements.clear();
  return flushed;
}

bool SmallFileFlush::FlushNames(Error* error) {
  State& s = *state_;
  const bool flushed = s.SyncAll(error);
  s.namedIn.clear();
  return flushed;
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
