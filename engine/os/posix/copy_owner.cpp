// This machine and its processes, as the judge of leftovers asks of them.
#include "copy_owner.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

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

}  // namespace os
