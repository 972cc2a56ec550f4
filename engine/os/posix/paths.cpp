// Paths on the POSIX side: '/' as the separator, single-byte names, names
// compared byte for byte, any length (at_path.h).
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "at_path.h"
#include "errors.h"

namespace os {

// False for bytes above 0x7F too, so no byte is ever taken as the first half of a pair.
bool IsLeadByte(unsigned char) { return false; }

// Compares text alone: "a/b" and "a//b" differ, and no link is followed.
bool SamePath(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

bool PathFits(const char*) { return true; }

namespace {

bool RealPath(const char* path, std::string* resolved, Error* error) {
  // Given a null buffer, realpath allocates the result itself, which is why it is freed below once
  // copied.
  char* result = realpath(path, nullptr);
  if (!result) return Fail(error, SystemError(errno, "cannot resolve", path));
  *resolved = result;
  std::free(result);
  return true;
}

}  // namespace

// A folder is resolved whole, links included. For anything else only the folder part must exist,
// so a file not yet made can be named: "photos/a.jpg" under /home/u gives "/home/u/photos/a.jpg".
bool FullPath(const char* path, std::string* full, Error* error) {
  if (IsFolder(path)) return RealPath(path, full, error);
  // A file: resolve its folder only, so that its own name stays as given.
  const char* slash = std::strrchr(path, '/');
  // For "/a.jpg" the slash is the first character, so one character is kept to give "/" instead of
  // an empty name; "d/a.jpg" gives "d".
  std::string folder = slash ? std::string(path, slash == path ? 1 : slash - path) : ".";
  const char* name = slash ? slash + 1 : path;
  // Reached with a trailing slash on what is not a folder, such as "a.jpg/": there is no last name
  // to append.
  if (*name == '\0') return Fail(error, SystemError(ENOTDIR, "cannot resolve", path));
  if (!RealPath(folder.c_str(), full, error)) return false;
  // The root resolves to "/", which already ends in the separator; other folders come back without
  // one.
  if (full->back() != '/') *full += '/';
  *full += name;
  return true;
}

// Any failure to read the status counts as absent, a refused permission included.
bool PathExists(const char* path) {
  struct stat st;
  return StatPath(path, &st) == 0;
}

bool IsFolder(const char* path) {
  struct stat st;
  return StatPath(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateFolder(const char* path, Error* error) {
  AtPath at(path);
  // The mode is narrowed by the process's umask. Parents are not made, and a folder already there
  // is a failure (EEXIST).
  if (!at.ok() || mkdirat(at.dir(), at.rest(), 0777) != 0) {
    return Fail(error, SystemError(errno, "cannot make the folder", path));
  }
  return true;
}

bool RemoveEmptyFolder(const char* path) {
  AtPath at(path);
  // With AT_REMOVEDIR unlinkat acts as rmdir, so the system itself refuses a folder that still has
  // entries, with no separate look beforehand.
  return at.ok() && unlinkat(at.dir(), at.rest(), AT_REMOVEDIR) == 0;
}

bool GetFileSize(const char* path, uint64_t* size, Error* error) {
  struct stat st;
  if (StatPath(path, &st) != 0) return Fail(error, SystemError(errno, "cannot read the status of", path));
  *size = static_cast<uint64_t>(st.st_size);
  return true;
}

bool GetFileTimes(const char* path, FileTimes* times, Error* error) {
  AtPath at(path);
  struct statx st;
  if (!at.ok() || statx(at.dir(), at.rest(), AT_STATX_SYNC_AS_STAT, STATX_MTIME | STATX_BTIME, &st) != 0) {
    return Fail(error, SystemError(errno, "cannot read the times of", path));
  }
  times->modified = st.stx_mtime.tv_sec;
  // Not every file system keeps a birth time, and statx says which do.
  times->hasBirth = (st.stx_mask & STATX_BTIME) != 0;
  // Zero is also a real time (the start of 1970), so hasBirth has to be looked at before birth.
  times->birth = times->hasBirth ? st.stx_btime.tv_sec : 0;
  return true;
}

bool GetFolderId(const char* path, FolderId* id, Error* error) {
  struct stat st;
  if (StatPath(path, &st) != 0) return Fail(error, SystemError(errno, "cannot read the status of", path));
  if (!S_ISDIR(st.st_mode)) return Fail(error, SystemError(ENOTDIR, "cannot identify the folder", path));
  // An inode number is unique only within its file system, so the device has to go with it.
  id->volume = static_cast<uint64_t>(st.st_dev);
  id->index = static_cast<uint64_t>(st.st_ino);
  return true;
}

}  // namespace os
