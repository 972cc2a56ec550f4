// Removing what killed copies left, on the POSIX side: only a file whose
// maker is certainly gone, as its name tells (copy_owner.h), and whose
// lock no live writer on this machine holds (temp_file_lock.h). The lock
// alone is not trusted: a network share or FUSE mount keeps it within one
// mount, so another machine's copy in progress would look abandoned.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "at_path.h"
#include "copy_owner.h"
#include "os.h"
#include "read_folder.h"
#include "temp_file_lock.h"

namespace os {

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
    const bool owned = ReadCopyTempName(name.c_str(), &owner);
    if (owned && !CopyOwnerIsGone(owner, now)) continue;
    Descriptor fd(openat(dir.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!fd.ok() || !LockTempFile(dir.get(), name.c_str(), fd.get()) || fstat(fd.get(), &st) != 0) continue;
    // A name without its maker (a claim on a reservation, or an older
    // form) goes by its age alone.
    const bool gone = owned || (st.st_ctime >= 0 && MadeLongAgo(static_cast<uint64_t>(st.st_ctime), now));
    if (!gone) continue;
    removed.insert(st.st_ino);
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
