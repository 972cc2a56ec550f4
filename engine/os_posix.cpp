// POSIX side of the engine's seam: '/' as the separator, single-byte names.
#include "os.h"
#include "os_program_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#if defined(__linux__)
#include <sys/syscall.h>
#endif

namespace os {
namespace {

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Copies the rest of in to out: the kernel's in-place copy where it can,
// plain reads and writes where it can't.
bool CopyContents(int in, int out) {
#if defined(__linux__) && defined(SYS_copy_file_range)
  for (;;) {
    ssize_t n = syscall(SYS_copy_file_range, in, nullptr, out, nullptr, size_t{1} << 30, 0u);
    if (n == 0) return true;
    if (n > 0) continue;
    if (errno == EINTR) continue;
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) break;
    return false;
  }
#endif
  static thread_local char buffer[1 << 16];
  for (;;) {
    ssize_t n = read(in, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (!WriteAll(out, buffer, static_cast<size_t>(n))) return false;
  }
}

}  // namespace

bool IsLeadByte(unsigned char) { return false; }

bool GetProgramPath(char* buf, size_t size) {
  if (size == 0) return false;
  bool fits;
  if (TestProgramPath(buf, size, &fits)) return fits;
  ssize_t n = readlink("/proc/self/exe", buf, size);
  if (n < 0 || static_cast<size_t>(n) >= size) return false;
  buf[n] = '\0';
  return true;
}

bool SamePath(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

bool PathExists(const char* path) {
  struct stat st;
  return stat(path, &st) == 0;
}

bool IsFolder(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

void CreateFolder(const char* path) { (void)mkdir(path, 0777); }

CopyResult CopyNew(const char* source, const char* dest) {
  int in = open(source, O_RDONLY | O_CLOEXEC);
  if (in < 0) return CopyResult::kFailed;
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    return CopyResult::kFailed;
  }
  // O_EXCL: the name is ours only if we create it; nothing is ever replaced.
  int out = open(dest, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) {
    int err = errno;
    close(in);
    return err == EEXIST ? CopyResult::kExists : CopyResult::kFailed;
  }
  bool ok = CopyContents(in, out);
  if (ok) {
    // Like the Windows copy, the copy keeps the source's modification time.
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    (void)futimens(out, times);
  }
  struct stat made;
  bool known = fstat(out, &made) == 0;
  ok = (close(out) == 0) && ok;
  close(in);
  if (!ok) {
    // Remove the partial copy, which this call created; only if the name
    // still leads to that very file, never to one another program put there.
    struct stat now;
    if (known && lstat(dest, &now) == 0 && now.st_dev == made.st_dev && now.st_ino == made.st_ino) unlink(dest);
    return CopyResult::kFailed;
  }
  return CopyResult::kCopied;
}

bool GetFileSize(const char* path, uint64_t* size) {
  struct stat st;
  if (stat(path, &st) != 0) return false;
  *size = static_cast<uint64_t>(st.st_size);
  return true;
}

FILE* OpenRead(const char* path) { return std::fopen(path, "rb"); }

struct FolderSearch::State {
  DIR* dir = nullptr;
  std::string current;
  std::string next;
  bool hasNext = false;

  void Advance() {
    errno = 0;
    struct dirent* e = readdir(dir);
    hasNext = e != nullptr;
    if (hasNext) next = e->d_name;
  }
};

FolderSearch::FolderSearch() : state_(nullptr) {}
FolderSearch::~FolderSearch() { Close(); }

bool FolderSearch::Start(const char* pattern) {
  Close();
  // The pattern is "<folder>/*.*"; every entry matches it.
  const char* tail = std::strrchr(pattern, '/');
  if (!tail || std::strcmp(tail, "/*.*") != 0) return false;
  std::string folder(pattern, static_cast<size_t>(tail - pattern));
  if (folder.empty()) folder = "/";
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  state_ = new (std::nothrow) State;
  if (!state_) {
    closedir(dir);
    return false;
  }
  state_->dir = dir;
  state_->Advance();
  if (!state_->hasNext) {
    Close();
    return false;
  }
  return true;
}

bool FolderSearch::Next() {
  if (!state_ || !state_->hasNext) return false;
  state_->current.swap(state_->next);
  state_->Advance();
  return state_->hasNext;
}

const char* FolderSearch::Name() const { return state_ ? state_->current.c_str() : ""; }

void FolderSearch::Close() {
  if (!state_) return;
  closedir(state_->dir);
  delete state_;
  state_ = nullptr;
}

}  // namespace os
