// Putting copies on disk on the POSIX side, and the file systems known to
// drop flushes, found by the mount table's type of the mount a path's
// device is on.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "at_path.h"
#include "errors.h"
#include "file_states.h"
#include "in_flight.h"
#include "temp_file_lock.h"

namespace os {
namespace {

// FUSE types (as the mount table gives them) whose daemons answer a flush
// without putting anything on the storage, and the mount that would.
struct Dropping {
  const char* type;
  const char* instead;
  // It takes a rename that refuses to replace but looks before it renames:
  // two mounts of one share may both rename onto one name.
  bool renamesOnlyAfterLooking;
  // What else it does not promise, for the run to say.
  const char* caution;
};
const Dropping kDroppingFlushes[] = {
    {"fuse.fusefat", "the kernel's own vfat (mount -t vfat)", false, ""},
    // GNOME's smb:// places: no SMB flush reaches the server.
    {"fuse.gvfsd-fuse", "the kernel's SMB client (mount -t cifs)", true, ""},
    {"fuse.smbnetfs", "the kernel's SMB client (mount -t cifs)", false, ""},
    // Its write cache uploads a file after it is closed, not when flushed;
    // which cache mode a mount runs is not in the mount table.
    {"fuse.rclone", "the kernel's SMB client (mount -t cifs), or for a cloud remote, rclone copy", false,
     "it makes a file on the server only as it is closed, so no name it makes is exclusive across machines: "
     "file into this archive from one machine at a time"},
};

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// The mount table escapes blanks and the like as \ooo.
std::string Unescaped(const std::string& field) {
  std::string text;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) && IsOctal(field[i + 2]) &&
        IsOctal(field[i + 3])) {
      text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

// The type and mount point of the mount path's device is on, as the mount
// table gives them.
bool MountOf(const char* path, std::string* type, std::string* mountPoint) {
#if defined(__linux__)
  struct stat st;
  if (StatPath(path, &st) != 0) return false;
  char device[32];
  std::snprintf(device, sizeof device, "%u:%u", major(st.st_dev), minor(st.st_dev));
  std::ifstream table("/proc/self/mountinfo");
  std::string line;
  // "id parent major:minor root mount-point options [optional...] - type source ..."
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string id, parent, numbers, root, point, word;
    if (!(fields >> id >> parent >> numbers >> root >> point) || numbers != device) continue;
    while (fields >> word && word != "-") {
    }
    if (!(fields >> *type)) continue;
    *mountPoint = Unescaped(point);
    return true;
  }
#else
  (void)path;
  (void)type;
  (void)mountPoint;
#endif
  return false;
}

// The entry of the mount table of the mount path's device is on, of the
// kinds above.
const Dropping* FindDropping(const char* path, std::string* mountPoint) {
  std::string type;
  if (!MountOf(path, &type, mountPoint)) return nullptr;
  for (const Dropping& dropping : kDroppingFlushes) {
    if (type == dropping.type) return &dropping;
  }
  return nullptr;
}

}  // namespace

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

// The flushes of copies on file systems no syncfs reaches, through the
// mount: each copy written, the folders of those named by a link, whose
// temporary names then go, and the names given. (A template only so as
// not to name the copy's state, which is SyncCopies' alone.)
template <typename CopyState>
bool FlushThroughMounts(const std::vector<CopyState*>& unnamed, const std::vector<CopyState*>& linkedTemps,
                        const std::map<SharedFolder*, std::string>& namedIn, Error* error) {
  bool ok = true;
  std::mutex failing;
  auto fail = [&](Error failure) {
    std::lock_guard<std::mutex> hold(failing);
    ok = Fail(error, std::move(failure));
  };
  // Each of the steps below is a round trip on a share: where its requests
  // overlap, they go several at once, in the order durability asks for.
  size_t bound = 1;
  for (CopyState* s : unnamed) {
    if (s->folder->ServesRequestsAtOnce()) bound = kStepsInFlight;
  }
  for (const auto& named : namedIn) {
    if (named.first->ServesRequestsAtOnce()) bound = kStepsInFlight;
  }
  InFlight(unnamed.size(), bound, [&](size_t i) {
    if (fsync(unnamed[i]->fd.handle().get()) != 0) fail(SystemError(errno, "cannot flush", unnamed[i]->folder->path.c_str()));
  });
  // The temporary names of copies named by a link go once a flush of their
  // folder has passed through the file system (file_states.h); the names
  // given, and those removed, are then flushed.
  std::set<SharedFolder*> linkedSet;
  for (CopyState* s : linkedTemps) linkedSet.insert(s->folder.get());
  const std::vector<SharedFolder*> linkedIn(linkedSet.begin(), linkedSet.end());
  InFlight(linkedIn.size(), bound, [&](size_t i) {
    Error failure;
    if (!FlushFolder(*linkedIn[i], &failure)) fail(failure);
  });
  std::vector<ino_t> removed(linkedTemps.size(), 0);
  InFlight(linkedTemps.size(), bound, [&](size_t i) {
    CopyState* s = linkedTemps[i];
    struct stat st;
    if (fstatat(s->folderFd(), s->tempName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) removed[i] = st.st_ino;
    s->RemoveLinkedTemp();
  });
  std::map<SharedFolder*, std::set<ino_t>> removedIn;
  for (size_t i = 0; i < linkedTemps.size(); ++i) {
    if (removed[i] != 0) removedIn[linkedTemps[i]->folder.get()].insert(removed[i]);
  }
  for (const auto& hidden : removedIn) {
    RemoveHiddenNames(hidden.first->fd.handle().get(), hidden.first->path.c_str(), hidden.second);
  }
  const std::vector<std::pair<SharedFolder*, std::string>> names(namedIn.begin(), namedIn.end());
  InFlight(names.size(), bound, [&](size_t i) {
    Error failure;
    if (!FlushNamesIn(*names[i].first, names[i].second, &failure)) fail(failure);
  });
  return ok;
}

// One syncfs for each local file system flushes every copy on it, data,
// inodes and folder entries, in one go: far cheaper than a flush per file
// when a drop writes many. Where syncfs does not reach the storage (FUSE,
// network shares, kinds not known) and on systems without it, each unnamed
// copy is flushed by its own descriptor, and each folder copies were named
// in through the mount, once for the batch.
bool SyncCopies(CopyJob* const* jobs, size_t count, Error* error) {
  bool ok = true;
  std::map<SharedFolder*, std::string> namedIn;  // a name given there
  std::vector<CopyJob::State*> unnamed;          // to flush one by one
  std::vector<CopyJob::State*> linkedTemps;
  auto flushOneByOne = [&](CopyJob::State& s) {
    if (s.published) {
      namedIn.emplace(s.folder.get(), s.name);
      if (s.tempLinked) linkedTemps.push_back(&s);
    } else if (s.fd.ok()) {
      unnamed.push_back(&s);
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
  return FlushThroughMounts(unnamed, linkedTemps, namedIn, error) && ok;
}

bool DropsFlushes(const char* path, DroppedFlushes* found) {
  const Dropping* dropping = FindDropping(path, &found->mountPoint);
  if (!dropping) return false;
  found->kind = std::string(dropping->type).substr(5);
  found->instead = dropping->instead;
  found->caution = dropping->caution;
  return true;
}

bool ServesRequestsAtOnce(const char* path) {
  std::string type, mountPoint;
  return MountOf(path, &type, &mountPoint) && type == "fuse.sshfs";
}

bool RenamesOnlyAfterLooking(const char* path) {
  std::string mountPoint;
  const Dropping* dropping = FindDropping(path, &mountPoint);
  return dropping && dropping->renamesOnlyAfterLooking;
}

}  // namespace os
