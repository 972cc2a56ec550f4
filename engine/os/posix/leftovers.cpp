// Leftovers on the POSIX side: who made one (this machine, its processes),
// whether its maker is gone, and their removal. A temporary is removed only
// when its maker is certainly gone, as its name tells (copy_owner.h), and
// no live writer on this machine holds its lock (temp_file_lock.h). The
// lock alone is not trusted: a network share or FUSE mount keeps it within
// one mount, so another machine's copy in progress would look abandoned. A
// reservation is removed only on proof, its claim taken first.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "at_path.h"
#include "copy_owner.h"
#include "os.h"
#include "read_folder.h"
#include "sum_journal.h"
#include "temp_file_lock.h"

namespace os {

std::string SystemHostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return std::string();
  return name;
}

unsigned long ThisProcessId() { return static_cast<unsigned long>(getpid()); }

// Only a process that certainly does not exist is gone: one that exists
// but is another user's (EPERM) is not.
bool ProcessIsGone(unsigned long process) {
  if (process == 0 || process > static_cast<unsigned long>(INT32_MAX)) return false;
  return kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH;
}

void PauseBriefly() {
  struct timespec pause = {0, 5 * 1000 * 1000};
  nanosleep(&pause, nullptr);
}

namespace {

struct FolderAndName {
  Descriptor dir;
  std::string folder;
  std::string name;
};

FolderAndName OpenFolderOf(const char* path) {
  const char* slash = std::strrchr(path, '/');
  const std::string folder = slash ? std::string(path, static_cast<size_t>(slash - path)) : ".";
  FolderAndName at;
  at.folder = folder.empty() ? "/" : folder;
  at.dir = OpenPath(at.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  at.name = slash ? slash + 1 : path;
  return at;
}

bool ModifiedAtIn(int dir, const char* name, uint64_t* seconds) {
  struct stat st;
  if (fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_mtime < 0) return false;
  *seconds = static_cast<uint64_t>(st.st_mtime);
  return true;
}

bool HoldsReservation(const FolderAndName& at, const std::string& name, const std::string& text) {
  Reservation read;
  const std::string path = at.folder + "/" + name;
  return ReadReservation(path.c_str(), &read) && read.text == text;
}

// What was moved aside is no reservation after all (a photo renamed over it
// meanwhile): it goes back under its name, or, should another file have
// taken the name since, under one beside it that says so, never a
// temporary name that a clean-up would remove.
void PutBack(int dir, const std::string& moved, const std::string& name) {
  struct stat st;
  if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT &&
      renameat(dir, moved.c_str(), dir, name.c_str()) == 0) {
    return;
  }
  const std::string kept = name + ".kept-" + std::to_string(getpid());
  (void)renameat(dir, moved.c_str(), dir, kept.c_str());
}

}  // namespace

bool TakeLeftover(const char* folder, const char* name) {
  Descriptor dir = OpenPath(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (!dir.ok()) return false;
  const std::string own = OwnTempName();
  if (RenameInFolder(dir.get(), name, own.c_str()) != 0) return false;
  unlinkat(dir.get(), own.c_str(), 0);
  return true;
}

// The claim on the removal is a temporary dot-name of its own beside the
// reservation, made by an exclusive create: whoever makes it alone may look
// again and remove. One left by a kill has no maker in its name and goes
// once older than the stale age (RemoveStaleCopies, below).
bool RemoveReservation(const char* path, const std::string& text, uint64_t olderThan) {
  FolderAndName at = OpenFolderOf(path);
  if (!at.dir.ok()) return false;
  const int dir = at.dir.get();
  const std::string claim = ".zorvane-claim+" + at.name + ".tmp";
  Descriptor claimed(openat(dir, claim.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!claimed.ok()) return false;
  claimed.Reset();
  bool removed = false;
  uint64_t now = 0;
  uint64_t written = 0;
  const bool oldEnough = olderThan == 0 || (ModifiedAtIn(dir, claim.c_str(), &now) &&
                                            ModifiedAtIn(dir, at.name.c_str(), &written) && now > written &&
                                            now - written >= olderThan);
  if (oldEnough && HoldsReservation(at, at.name, text)) {
    const std::string moved = OwnTempName();
    if (RenameInFolder(dir, at.name.c_str(), moved.c_str()) == 0) {
      removed = HoldsReservation(at, moved, text);
      if (removed) {
        unlinkat(dir, moved.c_str(), 0);
      } else {
        PutBack(dir, moved, at.name);
      }
    }
  }
  unlinkat(dir, claim.c_str(), 0);
  return removed;
}

void RemoveStaleCopies(const char* folder) {
  Descriptor dir = OpenPath(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (!dir.ok()) return;
  std::vector<std::string> names;
  ReadFolder(dir.get(), folder, &names, nullptr);
  // Each is moved to a name of this process's own while its lock is held,
  // so that no writer takes the name meanwhile, and removed only once it is
  // closed and a flush of the folder has passed through the file system: a
  // FUSE daemon keeps a name removed from a file it still sees open as a
  // hidden second name.
  std::vector<std::string> moved;
  std::set<ino_t> removed;
  const uint64_t now = ClockNow();
  for (const std::string& name : names) {
    if (!IsCopyTempName(name.c_str())) continue;
    // A claim whose reservation stands: both go together, as the judge of
    // the reservation finds (name_reservation.cpp).
    std::string target;
    Reservation reservation;
    if (ReadClaimTarget(name, &target)) {
      const std::string reserved = std::string(folder) + '/' + target;
      if (ReadReservation(reserved.c_str(), &reservation)) {
        ReclaimIfMakerGone(reserved.c_str(), reservation);
        continue;
      }
    }
    // One its name tells is live is not even opened: on an SMB share an
    // open keeps its maker from removing it.
    CopyOwner owner;
    const bool owned = ReadCopyTempName(name.c_str(), &owner) || ReadSumTempName(name.c_str(), &owner);
    if (owned && !CopyOwnerIsGone(owner, now)) continue;
    Descriptor fd(openat(dir.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!fd.ok() || fstat(fd.get(), &st) != 0) continue;
    // Its lock, where a live writer here would hold it; whether the name
    // still leads to the file opened is asked only of a name without its
    // maker: smbnetfs gives no inode that would tell, and a maker's own
    // name is never given to another file.
    if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || (!owned && !NameLeadsTo(dir.get(), name.c_str(), fd.get()))) continue;
    // A name without its maker (a claim on a reservation, or an older
    // form) goes by its age alone.
    const bool gone = owned || (st.st_ctime >= 0 && MadeLongAgo(static_cast<uint64_t>(st.st_ctime), now));
    if (!gone) continue;
    removed.insert(st.st_ino);
    // A name its maker is gone by is given to no other file: it is closed
    // before it is moved, as an SMB server refuses to rename or delete a
    // file that is open (smbnetfs opens it on the server).
    if (owned) fd.Reset();
    std::string own = OwnTempName();
    if (renameat(dir.get(), name.c_str(), dir.get(), own.c_str()) == 0) {
      moved.push_back(std::move(own));
    } else {
      unlinkat(dir.get(), name.c_str(), 0);
    }
  }
  if (removed.empty()) return;
  (void)fsync(dir.get());
  for (const std::string& name : moved) unlinkat(dir.get(), name.c_str(), 0);
  RemoveHiddenNames(dir.get(), folder, removed);
}

}  // namespace os
