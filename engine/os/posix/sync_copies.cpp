// Putting copies on disk on the POSIX side.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <set>
#include <string>

#if defined(__linux__)
#include <sys/syscall.h>
#endif

#include "errors.h"
#include "file_states.h"
#include "temp_file_lock.h"

namespace os {
namespace {

bool FlushFolder(const SharedFolder& folder, Error* error) {
  return fsync(folder.fd.handle().get()) == 0 || Fail(error, SystemError(errno, "cannot flush", folder.path.c_str()));
}

// Puts the names given in folder on the storage through the mount: the
// folder's flush, and a flush of a copy named there, since some FUSE
// daemons (fuse2fs) take no folder flush, and write out everything only on
// a flush of a file open for writing: the copy is opened so, and never
// written to.
bool FlushNamesIn(const SharedFolder& folder, const std::string& named, Error* error) {
  if (!FlushFolder(folder, error)) return false;
  int fd = openat(folder.fd.handle().get(), named.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  // gvfsd-fuse opens no existing file for writing but to replace it: a
  // flush through a reading handle is what it takes.
  if (fd < 0 && errno == EOPNOTSUPP) fd = openat(folder.fd.handle().get(), named.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Fail(error, SystemError(errno, "cannot flush", folder.path.c_str()));
  const bool flushed = fsync(fd) == 0 || Fail(error, SystemError(errno, "cannot flush", folder.path.c_str()));
  close(fd);
  return flushed;
}

}  // namespace

// One syncfs for each local file system flushes every copy on it, data,
// inodes and folder entries, in one go: far cheaper than a flush per file
// when a drop writes many. Where syncfs does not reach the storage (FUSE,
// network shares, kinds not known) and on systems without it, each unnamed
// copy is flushed by its own descriptor, and each folder copies were named
// in through the mount, once for the batch.
bool SyncCopies(CopyJob* const* jobs, size_t count, Error* error) {
  bool ok = true;
  std::map<SharedFolder*, std::string> namedIn;  // a name given there
  std::set<CopyJob::State*> linkedTemps;
  auto flushOneByOne = [&](CopyJob::State& s) {
    if (s.published) {
      namedIn.emplace(s.folder.get(), s.name);
      if (s.tempLinked) linkedTemps.insert(&s);
    } else if (s.fd.ok() && fsync(s.fd.handle().get()) != 0) {
      ok = Fail(error, SystemError(errno, "cannot flush", s.folder->path.c_str()));
    }
  };
#if defined(__linux__) && defined(SYS_syncfs)
  // Copies into one folder share its handle: each folder is asked for its
  // file system once.
  std::set<const SharedFolder*> batched;
  std::set<const SharedFolder*> oneByOne;
  std::set<dev_t> flushed;
  for (size_t i = 0; i < count; ++i) {
    CopyJob::State* s = jobs[i]->state_.get();
    if (!s || !s->folder) {
      ok = Fail(error, Error(ErrorKind::kOther, "cannot put the copy on disk", "it was not written"));
      continue;
    }
    const SharedFolder* folder = s->folder.get();
    if (oneByOne.count(folder)) {
      flushOneByOne(*s);
      continue;
    }
    if (batched.count(folder)) continue;
    dev_t device;
    bool batchFlushes;
    if (!s->folder->FileSystem(&device, &batchFlushes)) {
      ok = Fail(error, SystemError(errno, "cannot read the status of", s->folder->path.c_str()));
      continue;
    }
    if (!batchFlushes) {
      oneByOne.insert(folder);
      flushOneByOne(*s);
      continue;
    }
    batched.insert(folder);
    if (!flushed.insert(device).second) continue;
    if (syscall(SYS_syncfs, s->folderFd()) != 0) ok = Fail(error, SystemError(errno, "cannot flush", s->folder->path.c_str()));
  }
#else
  for (size_t i = 0; i < count; ++i) {
    CopyJob::State* s = jobs[i]->state_.get();
    if (!s || !s->folder) {
      ok = Fail(error, Error(ErrorKind::kOther, "cannot put the copy on disk", "it was not written"));
    } else {
      flushOneByOne(*s);
    }
  }
#endif
  // The temporary names of copies named by a link go once a flush of their
  // folder has passed through the file system (file_states.h); the names
  // given, and those removed, are then flushed.
  std::set<SharedFolder*> linkedIn;
  for (CopyJob::State* s : linkedTemps) linkedIn.insert(s->folder.get());
  for (SharedFolder* folder : linkedIn) ok = FlushFolder(*folder, error) && ok;
  std::map<SharedFolder*, std::set<ino_t>> removedIn;
  for (CopyJob::State* s : linkedTemps) {
    struct stat st;
    if (fstatat(s->folderFd(), s->tempName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      removedIn[s->folder.get()].insert(st.st_ino);
    }
    s->RemoveLinkedTemp();
  }
  for (const auto& removed : removedIn) {
    RemoveHiddenNames(removed.first->fd.handle().get(), removed.first->path.c_str(), removed.second);
  }
  for (const auto& named : namedIn) ok = FlushNamesIn(*named.first, named.second, error) && ok;
  return ok;
}

}  // namespace os
