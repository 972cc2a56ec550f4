// Name reservations on the POSIX side: the taking of a claim, and their
// removal on proof.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "at_path.h"
#include "copy_owner.h"
#include "temp_file_lock.h"

namespace os {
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
  if (renameat(dir.get(), name, dir.get(), own.c_str()) != 0) return false;
  unlinkat(dir.get(), own.c_str(), 0);
  return true;
}

// The claim on the removal is a temporary dot-name of its own beside the
// reservation, made by an exclusive create: whoever makes it alone may look
// again and remove. One left by a kill has no maker in its name and goes
// once older than the stale age (stale_copies.cpp).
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
    if (renameat(dir, at.name.c_str(), dir, moved.c_str()) == 0) {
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

}  // namespace os
