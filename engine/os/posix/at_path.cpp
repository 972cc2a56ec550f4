#include "at_path.h"

#include <fcntl.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

namespace os {
namespace {

#ifdef O_PATH
constexpr int kFolderOnly = O_PATH;  // resolving needs no read right, as for the system
#else
constexpr int kFolderOnly = O_RDONLY;
#endif

}  // namespace

AtPath::AtPath(const char* path) : rest_(path) {
  while (ok_ && std::strlen(rest_) >= PATH_MAX) {
    // The longest run of whole folder names that fits, with its separator.
    const char* cut = nullptr;
    for (const char* p = rest_; p < rest_ + PATH_MAX - 1; ++p) {
      if (*p == '/') cut = p;
    }
    if (!cut) {
      errno = ENAMETOOLONG;
      ok_ = false;
      break;
    }
    std::string piece(rest_, static_cast<size_t>(cut - rest_) + 1);
    dir_ = Descriptor(openat(dir(), piece.c_str(), kFolderOnly | O_DIRECTORY | O_CLOEXEC));
    ok_ = dir_.ok();
    rest_ = cut + 1;
    while (*rest_ == '/') ++rest_;
    if (*rest_ == '\0') rest_ = ".";
  }
}

int AtPath::dir() const { return dir_.ok() ? dir_.get() : AT_FDCWD; }

int StatPath(const char* path, struct stat* st) {
  AtPath at(path);
  return at.ok() ? fstatat(at.dir(), at.rest(), st, 0) : -1;
}

Descriptor OpenPath(const char* path, int flags) {
  AtPath at(path);
  return Descriptor(at.ok() ? openat(at.dir(), at.rest(), flags) : -1);
}

}  // namespace os
