// Putting copies on disk on the POSIX side.
#include <unistd.h>

#include <cerrno>
#include <set>

#if defined(__linux__)
#include <sys/syscall.h>
#endif

#include "errors.h"
#include "file_states.h"

namespace os {

// One syncfs for each file system flushes every copy on it, data, inodes
// and folder entries, in one go: far cheaper than a flush per file when a
// drop writes many. Elsewhere each file and its folder are flushed.
bool SyncCopies(CopyJob* const* jobs, size_t count, Error* error) {
  bool ok = true;
#if defined(__linux__) && defined(SYS_syncfs)
  // Copies into one folder share its handle: each folder is asked for its
  // file system once.
  std::set<const SharedFolder*> folders;
  std::set<dev_t> flushed;
  for (size_t i = 0; i < count; ++i) {
    CopyJob::State* s = jobs[i]->state_.get();
    if (!s || !s->folder) {
      ok = Fail(error, Error(ErrorKind::kOther, "cannot put the copy on disk", "it was not written"));
      continue;
    }
    if (!folders.insert(s->folder.get()).second) continue;
    dev_t device;
    if (!s->folder->FileSystem(&device)) {
      ok = Fail(error, SystemError(errno, "cannot read the status of", s->folder->path.c_str()));
      continue;
    }
    if (!flushed.insert(device).second) continue;
    if (syscall(SYS_syncfs, s->folderFd()) != 0) ok = Fail(error, SystemError(errno, "cannot flush", s->folder->path.c_str()));
  }
#else
  for (size_t i = 0; i < count; ++i) {
    CopyJob::State* s = jobs[i]->state_.get();
    // A named copy's bytes went to disk before its name was given.
    if (!s || !s->folder) {
      ok = Fail(error, Error(ErrorKind::kOther, "cannot put the copy on disk", "it was not written"));
    } else if ((s->fd.ok() && fsync(s->fd.handle().get()) != 0) || fsync(s->folderFd()) != 0) {
      ok = Fail(error, SystemError(errno, "cannot flush", s->folder->path.c_str()));
    }
  }
#endif
  return ok;
}

}  // namespace os
