#include "archive_path.h"

#include <cstdio>
#include <cstring>

#include "os.h"

namespace {

const char ROOT_BESIDE_PROGRAM[] = "photo";

bool g_bRootNamed = false;
char g_szRoot[PATH_BUFFER_SIZE];  // empty when the named root did not fit

}  // namespace

void SetArchiveRoot(const char* absolutePath) {
  g_bRootNamed = absolutePath != nullptr;
  g_szRoot[0] = '\0';
  if (absolutePath && std::strlen(absolutePath) < sizeof g_szRoot) std::strcpy(g_szRoot, absolutePath);
}

bool MakeArchivePath(const char* belowRoot, char (&path)[PATH_BUFFER_SIZE]) {
  char root[PATH_BUFFER_SIZE];
  if (g_bRootNamed) {
    if (!g_szRoot[0]) return false;
    std::memcpy(root, g_szRoot, sizeof root);
  } else if (!MakeAppPath(ROOT_BESIDE_PROGRAM, root)) {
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
  char root[PATH_BUFFER_SIZE];
  return MakeArchivePath("", root) && EnsureFolderAt(root);
}
