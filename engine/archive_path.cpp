#include "archive_path.h"

#include <cstdio>
#include <cstring>

#include "os.h"

namespace {

const char kRootBesideProgram[] = "photo";

bool rootNamed = false;
char namedRoot[kPathBufferSize];  // empty when the named root did not fit

}  // namespace

void SetArchiveRoot(const char* absolutePath) {
  rootNamed = absolutePath != nullptr;
  namedRoot[0] = '\0';
  if (absolutePath && std::strlen(absolutePath) < sizeof namedRoot) std::strcpy(namedRoot, absolutePath);
}

bool MakeArchivePath(const char* belowRoot, char (&path)[kPathBufferSize]) {
  char root[kPathBufferSize];
  if (rootNamed) {
    if (!namedRoot[0]) return false;
    std::memcpy(root, namedRoot, sizeof root);
  } else if (!MakeAppPath(kRootBesideProgram, root)) {
    return false;
  }
  int n = belowRoot[0] ? std::snprintf(path, sizeof path, "%s%c%s", root, os::kSeparator, belowRoot)
                       : std::snprintf(path, sizeof path, "%s", root);
  if (n < 0 || static_cast<size_t>(n) >= sizeof path) {
    path[0] = '\0';
    return false;
  }
  return true;
}

bool EnsureArchiveRoot() {
  char root[kPathBufferSize];
  return MakeArchivePath("", root) && EnsureFolderAt(root);
}
