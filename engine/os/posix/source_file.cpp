// Reading a source on the POSIX side: regular files only, opened without
// ever waiting.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>

#include "at_path.h"
#include "errors.h"
#include "file_states.h"

namespace os {
namespace {

// What a file of mode is, in words, when it is no regular file.
const char* NotRegularKind(mode_t mode) {
  if (S_ISDIR(mode)) return "folder";
  if (S_ISFIFO(mode)) return "FIFO";
  if (S_ISSOCK(mode)) return "socket";
  if (S_ISCHR(mode)) return "character device";
  if (S_ISBLK(mode)) return "block device";
  return "special file";
}

bool RefuseNotRegular(const char* path, mode_t mode, Error* error) {
  return Fail(error, Error(ErrorKind::kNotRegular, std::string("not a regular file: ") + path, NotRegularKind(mode)));
}

}  // namespace

// Opens path for reading without ever waiting: O_NONBLOCK keeps a FIFO or
// device from blocking the open, and what was opened is checked before any
// read, so no swap of the name in between can make a read block. Nothing
// here waits on another run, so there is no stop to ask.
bool SourceFile::State::Open(const char* path, bool forCopy, StopQuery, Error* error) {
  toCopy = forCopy;
  fd = OpenPath(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (!fd.ok()) {
    // A socket can't be opened at all (ENXIO), nor a device without its
    // driver: such a path is told from an unreadable file by its status,
    // and the open's error is kept.
    Error failed = SystemError(errno, "cannot open", path);
    if (StatPath(path, &opened) == 0 && !S_ISREG(opened.st_mode)) return RefuseNotRegular(path, opened.st_mode, error);
    return Fail(error, failed);
  }
  if (fstat(fd.get(), &opened) != 0) return Fail(error, SystemError(errno, "cannot read the status of", path));
  // O_NONBLOCK is left set: it means nothing to a regular file's reads.
  if (!S_ISREG(opened.st_mode)) return RefuseNotRegular(path, opened.st_mode, error);
  return true;
}

bool SourceFile::State::Unchanged() const {
  struct stat now;
  return toCopy && fstat(fd.get(), &now) == 0 && now.st_size == opened.st_size &&
         now.st_mtim.tv_sec == opened.st_mtim.tv_sec && now.st_mtim.tv_nsec == opened.st_mtim.tv_nsec;
}

size_t SourceFile::ReadAt(uint64_t offset, void* buffer, size_t size, Error* error) {
  if (!state_) return 0;
  size_t done = 0;
  while (done < size) {
    ssize_t n = pread(state_->fd.get(), static_cast<char*>(buffer) + done, size - done,
                      static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(error, SystemError(errno, "cannot read the source"));
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

uint64_t SourceFile::Size() const { return state_ ? static_cast<uint64_t>(state_->opened.st_size) : 0; }

bool SourceFile::ShareWith(SourceFile* other, Error* error) const {
  if (!state_) return Fail(error, Error(ErrorKind::kOther, "cannot open the source", "it is not open"));
  std::unique_ptr<State> shared(new (std::nothrow) State);
  if (!shared) return Fail(error, SystemError(ENOMEM, "cannot open the source"));
  shared->fd = Descriptor(fcntl(state_->fd.get(), F_DUPFD_CLOEXEC, 0));
  if (!shared->fd.ok()) return Fail(error, SystemError(errno, "cannot open the source"));
  shared->opened = state_->opened;
  shared->toCopy = state_->toCopy;
  other->state_ = std::move(shared);
  return true;
}

}  // namespace os
