/*
 * Builds each archive path from one root, named through SetArchiveRoot or else derived from the
 * program's own place. MakeArchivePath looks the root up on each call, and EnsureArchiveRoot goes
 * through it too, so both follow the latest setting.
 */
#include "archive_path.h"

#include <cstring>

#include "os.h"

namespace {

const char kRootBesideProgram[] = "photo";

bool rootNamed = false;
char namedRoot[kPathBufferSize];  // empty when the named root did not fit

}  // namespace

void SetArchiveRoot(const char* absolutePath) {
  rootNamed = absolutePath != nullptr;
  // Emptied first, so that a name too long to copy leaves rootNamed true over an empty path, which
  // MakeArchivePath refuses instead of falling back to the default folder.
  namedRoot[0] = '\0';
  if (absolutePath && std::strlen(absolutePath) < sizeof namedRoot) std::strcpy(namedRoot, absolutePath);
}

bool MakeArchivePath(const char* belowRoot, char (&path)[kPathBufferSize]) {
  char besideProgram[kPathBufferSize];
  const char* root = namedRoot;
  if (rootNamed) {
    if (!namedRoot[0]) return false;
  } else if (!MakeAppPath(kRootBesideProgram, besideProgram)) {
    return false;
  } else {
    root = besideProgram;
  }
  const size_t rootLength = std::strlen(root);
  const size_t belowLength = std::strlen(belowRoot);
  const size_t length = belowLength ? rootLength + 1 + belowLength : rootLength;
  if (length >= sizeof path) {
    path[0] = '\0';
    return false;
  }
  std::memcpy(path, root, rootLength);
  if (belowLength) {
    path[rootLength] = os::kSeparator;
    std::memcpy(path + rootLength + 1, belowRoot, belowLength);
  }
  path[length] = '\0';
  return true;
}

bool EnsureArchiveRoot() {
  char root[kPathBufferSize];
  return MakeArchivePath("", root) && EnsureFolderAt(root);
}
