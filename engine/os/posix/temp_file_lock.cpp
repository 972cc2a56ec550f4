#include "temp_file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "os.h"

namespace os {

std::string OwnTempName() {
  static std::atomic<unsigned long> counter{0};
  return CopyTempName(static_cast<unsigned long>(getpid()), ++counter);
}

bool NameLeadsTo(int dir, const char* name, int fd) {
  struct stat byName;
  struct stat byHandle;
  return fstatat(dir, name, &byName, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &byHandle) == 0 &&
         byName.st_dev == byHandle.st_dev && byName.st_ino == byHandle.st_ino;
}

bool LockTempFile(int dir, const char* name, int fd) {
  return flock(fd, LOCK_EX | LOCK_NB) == 0 && NameLeadsTo(dir, name, fd);
}

}  // namespace os
