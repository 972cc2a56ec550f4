// Name reservations on the POSIX side: their age, and their removal.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "at_path.h"
#include "copy_owner.h"

namespace os {

bool ModifiedAt(const char* path, uint64_t* seconds) {
  struct stat st;
  if (StatPath(path, &st) != 0 || st.st_mtime < 0) return false;
  *seconds = static_cast<uint64_t>(st.st_mtime);
  return true;
}

// The claim is a temporary dot-name of its own beside the reservation,
// made by an exclusive create: whoever makes it alone may look again and
// remove. A claim left by a kill has no owner in its name and goes once
// older than the stale age (stale_copies.cpp).
bool ReclaimReservation(const char* path, const std::string& text) {
  const char* slash = std::strrchr(path, '/');
  const std::string folder = slash ? std::string(path, static_cast<size_t>(slash - path)) : ".";
  const std::string name = slash ? slash + 1 : path;
  Descriptor dir = OpenPath(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (!dir.ok()) return false;
  const std::string claim = ".zorvane-claim+" + name + ".tmp";
  Descriptor claimed(openat(dir.get(), claim.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!claimed.ok()) return false;
  Reservation again;
  const bool removed = ReadReservation(path, &again) && again.text == text && unlinkat(dir.get(), name.c_str(), 0) == 0;
  claimed.Reset();
  unlinkat(dir.get(), claim.c_str(), 0);
  return removed;
}

}  // namespace os
