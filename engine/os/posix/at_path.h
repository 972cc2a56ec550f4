// Paths of any length on the POSIX side.
#pragma once

#include <sys/stat.h>

#include "descriptor.h"

namespace os {

// A path of PATH_MAX bytes or more is more than the system takes whole. It
// is opened a folder at a time, each piece relative to the folder before
// (following links and "..", as the system would), and the call is then
// made relative to the last folder with the rest of the path. At most two
// descriptors are open at once, for the length of one call.
class AtPath {
 public:
  explicit AtPath(const char* path);
  AtPath(const AtPath&) = delete;
  AtPath& operator=(const AtPath&) = delete;

  // False, errno set, when the leading folders could not be opened.
  bool ok() const { return ok_; }
  int dir() const;
  const char* rest() const { return rest_; }

 private:
  Descriptor dir_;  // none: the current folder
  const char* rest_;
  bool ok_ = true;
};

// stat and open of a path of any length; -1 or an empty descriptor, errno
// set, when they fail.
int StatPath(const char* path, struct stat* st);
Descriptor OpenPath(const char* path, int flags);

}  // namespace os
