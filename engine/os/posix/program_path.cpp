// The program's own path on the POSIX side, as the system links it.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "errors.h"
#include "test_settings.h"

namespace os {

bool GetProgramPath(char* buf, size_t size, Error* error) {
  if (size == 0) return Fail(error, SystemError(ENAMETOOLONG, "cannot name the program's path"));
  bool fits;
  if (TestProgramPath(buf, size, &fits)) {
    // A path set for tests that does not fit is an error; it does not fall back to the real link.
    return fits || Fail(error, SystemError(ENAMETOOLONG, "cannot name the program's path"));
  }
  ssize_t n = readlink("/proc/self/exe", buf, size);
  if (n < 0) return Fail(error, SystemError(errno, "cannot read the link", "/proc/self/exe"));
  // readlink cuts a long path silently and adds no terminator. With a size of 16, a count of 16
  // may be a cut path and leaves no room for the '\0', so 15 is the longest accepted.
  if (static_cast<size_t>(n) >= size) return Fail(error, SystemError(ENAMETOOLONG, "cannot read the link", "/proc/self/exe"));
  buf[n] = '\0';
  return true;
}

std::string ZoneInfoFolder() {
  const char* set = std::getenv("TZDIR");
  // An empty TZDIR counts as unset.
  std::string folder = set && set[0] ? set : "/usr/share/zoneinfo";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace os
