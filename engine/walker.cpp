#include "walker.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "archive_path.h"
#include "drop_session.h"
#include "drop_state.h"
#include "filing.h"
#include "os.h"

namespace {

constexpr size_t CHILD_PATH_SIZE = 4096;

bool IsArchiveRoot(const char* path) {
  char root[PATH_BUFFER_SIZE];
  return MakeArchivePath("", root) && os::SamePath(path, root);
}

// A folder that exists but can't be listed is a failure, not an empty one.
void ReportUnlistable(const char* path) {
  char message[256];
  os::DescribeLastError(message, sizeof message);
  FilingReport report{path, FilingOutcome::kFailed, FilingReason::kUnreadable, message, ""};
  drop_session::Report(report);
}

void Walk(char* path);

// Walks a folder's entries, depth-first, unless this drop has walked that
// very folder already, by whatever name: links and junctions may lead
// back into a folder, or to one folder from many places.
void WalkFolder(const char* path) {
  os::FolderId id;
  if (os::GetFolderId(path, &id) && !drop_session::FirstVisit(id)) return;

  // A folder whose path leaves no room for the pattern is passed over like
  // one that can't be searched.
  char entry[PATH_BUFFER_SIZE];
  int n = std::snprintf(entry, sizeof entry, "%s%c*.*", path, os::kSeparator);
  if (n < 0 || static_cast<size_t>(n) >= sizeof entry) return;

  os::FolderSearch search;
  if (!search.Start(entry)) {
    if (search.Failed()) ReportUnlistable(path);
    return;
  }
  char child[CHILD_PATH_SIZE];
  bool more;
  do {
    // Find-next semantics: the entry made current stays valid even when no
    // more follow. The stop is tested by each child call, not here.
    more = search.Next();
    const char* name = search.Name();
    if (std::strlen(name) >= sizeof entry) continue;
    std::strcpy(entry, name);
    if (entry[0] == '.') continue;  // ".", ".." and every other dot-name
    n = std::snprintf(child, sizeof child, "%s%c%s", path, os::kSeparator, entry);
    if (n < 0 || static_cast<size_t>(n) >= sizeof child) continue;
    Walk(child);
  } while (more);
  if (search.Failed()) ReportUnlistable(path);
}

void Walk(char* path) {
  if (g_nDropState.load() == DROP_STOPPING) return;

  // Lowering the drive letter is harmless only where case does not count.
  if (os::kPathsIgnoreCase && std::isupper(static_cast<unsigned char>(path[0]))) path[0] += 'a' - 'A';

  if (IsArchiveRoot(path)) return;

  if (!os::IsFolder(path)) {
    (void)FilePhoto(path);
    return;
  }

  WalkFolder(path);
}

}  // namespace

void ProcessPath(char* path) {
  BeginDrop();
  Walk(path);
  EndDrop();
}
