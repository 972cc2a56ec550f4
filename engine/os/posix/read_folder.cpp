#include "read_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__linux__)
#include <sys/syscall.h>
#endif

#include "errors.h"

namespace os {
namespace {

// A link may lead to a folder, and some file systems do not say: those
// are asked by path.
EntryKind KindOf(unsigned char type) {
  switch (type) {
    case DT_DIR: return EntryKind::kFolder;
    case DT_LNK:
    case DT_UNKNOWN: return EntryKind::kUnknown;
    default: return EntryKind::kOther;
  }
}

}  // namespace

#if defined(__linux__) && defined(SYS_getdents64)

namespace {

// The head of one entry that getdents64 gives; the name follows it.
struct EntryHead {
  uint64_t inode;
  int64_t next;
  unsigned short length;
  unsigned char type;
  char name[1];
};

}  // namespace

// The entries straight from the kernel: the C library's folder stream would
// first ask the folder's status, a call for every folder walked.
bool ReadFolder(int fd, const char* path, std::vector<std::string>* names, Error* error,
                std::vector<EntryKind>* kinds) {
  alignas(8) char block[32768];
  for (;;) {
    long n = syscall(SYS_getdents64, fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(error, SystemError(errno, "cannot list", path));
    if (n == 0) return true;
    for (long at = 0; at < n;) {
      unsigned short length;
      std::memcpy(&length, block + at + offsetof(EntryHead, length), sizeof length);
      names->emplace_back(block + at + offsetof(EntryHead, name));
      if (kinds) kinds->push_back(KindOf(static_cast<unsigned char>(block[at + offsetof(EntryHead, type)])));
      at += length;
    }
  }
}

#else

bool ReadFolder(int fd, const char* path, std::vector<std::string>* names, Error* error,
                std::vector<EntryKind>* kinds) {
  int own = dup(fd);
  DIR* stream = own >= 0 ? fdopendir(own) : nullptr;
  if (!stream) {
    Error failed = SystemError(errno, "cannot list", path);
    if (own >= 0) close(own);
    return Fail(error, failed);
  }
  bool ok = true;
  for (;;) {
    errno = 0;
    struct dirent* e = readdir(stream);
    if (!e) {
      if (errno != 0) ok = Fail(error, SystemError(errno, "cannot list", path));
      break;
    }
    names->emplace_back(e->d_name);
    if (kinds) kinds->push_back(KindOf(e->d_type));
  }
  closedir(stream);
  return ok;
}

#endif

}  // namespace os
