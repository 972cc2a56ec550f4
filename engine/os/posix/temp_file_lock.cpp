/*
 * Helpers that work on names relative to an open folder descriptor, so that writers and cleaners
 * of temporary files agree on who holds a file and which file a name means.
 */
#include "temp_file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "copy_owner.h"
#include "os.h"
#include "read_folder.h"

namespace os {

std::string OwnTempName() {
  static std::atomic<unsigned long> counter{0};
  return CopyTempName(ThisCopyOwner(), ++counter);
}

int RenameInFolder(int dir, const char* from, const char* to) {
  for (int pause = 0;; ++pause) {
    if (renameat(dir, from, dir, to) == 0) return 0;
    // Only EBUSY is retried, with up to 200 pauses: the 201st failure returns, errno still from
    // renameat.
    if (errno != EBUSY || pause == 200) return -1;
    PauseBriefly();
  }
}

bool NameLeadsTo(int dir, const char* name, int fd) {
  struct stat byName;
  struct stat byHandle;
  return fstatat(dir, name, &byName, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &byHandle) == 0 &&
         byName.st_dev == byHandle.st_dev && byName.st_ino == byHandle.st_ino;
}

bool LockTempFile(int dir, const char* name, int fd) {
  // The name is checked after the lock is had: checked before, it could be moved or removed in
  // between. On a mismatch the lock stays with fd until it is closed.
  return flock(fd, LOCK_EX | LOCK_NB) == 0 && NameLeadsTo(dir, name, fd);
}

void RemoveHiddenNames(int dir, const char* path, const std::set<ino_t>& files) {
  static const char kHidden[] = ".fuse_hidden";
  if (files.empty()) return;
  std::vector<std::string> names;
  ReadFolder(dir, path, &names, nullptr);
  for (const std::string& name : names) {
    // sizeof counts the ending null, so 12 characters are compared.
    if (name.compare(0, sizeof kHidden - 1, kHidden) != 0) continue;
    struct stat st;
    if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && files.count(st.st_ino)) {
      unlinkat(dir, name.c_str(), 0);
    }
  }
}

}  // namespace os
