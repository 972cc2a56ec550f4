// The copies' handles on the POSIX side: their count, and their budget, the
// process's descriptor limit, raised as far as the system lets it, less what
// is held already.
#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "at_path.h"
#include "handles.h"
#include "os.h"
#include "read_folder.h"

namespace os {
namespace {

// What the process may open beyond the copies: its standard streams and
// whatever it held already are counted at the first call; this margin is for
// the files opened for a moment (the source being filed, the archive file
// it is compared with, a folder listed or cleaned, a long path resolved)
// and the libraries' own.
constexpr size_t kSpareDescriptors = 16;
// One copy and its folder: the least a filing can do with.
constexpr size_t kLeastBudget = 2;

// How many descriptors the process holds now.
size_t OpenDescriptors() {
  Descriptor fds(open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::vector<std::string> names;
  size_t count = 0;
  if (fds.ok() && ReadFolder(fds.get(), "/proc/self/fd", &names, nullptr)) {
    for (const std::string& name : names) {
      if (name[0] != '.') ++count;
    }
    return count > 0 ? count - 1 : 0;  // less the listing's own
  }
  for (int fd = 0; fd < 1024; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) ++count;
  }
  return count;
}

}  // namespace

size_t CopyHandlesInUse() { return copyHandlesInFlight.load(); }

size_t CopyHandleBudget() {
  static const size_t budget = [] {
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return kLeastBudget;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < limit.rlim_max) {
      struct rlimit raised = limit;
      raised.rlim_cur = limit.rlim_max;
      if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    const size_t most = limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > SIZE_MAX
                            ? SIZE_MAX
                            : static_cast<size_t>(limit.rlim_cur);
    const size_t open = OpenDescriptors();
    const size_t taken = open - std::min(open, CopyHandlesInUse()) + kSpareDescriptors;
    return most > taken + kLeastBudget ? most - taken : kLeastBudget;
  }();
  return budget;
}

}  // namespace os
