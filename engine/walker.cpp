#include "walker.h"

#include <cctype>
#include <string>

#include "archive_path.h"
#include "drop_session.h"
#include "drop_state.h"
#include "filing.h"
#include "os.h"

namespace {

bool IsArchiveRoot(const char* path) {
  char root[PATH_BUFFER_SIZE];
  return MakeArchivePath("", root) && os::SamePath(path, root);
}

void ReportFolderFailure(const char* path, FilingReason reason, const char* detail) {
  FilingReport report{path, FilingOutcome::kFailed, reason, detail, ""};
  drop_session::Report(report);
}

// A folder that exists but can't be listed is a failure, not an empty one.
void ReportUnlistable(const char* path) {
  char message[256];
  os::DescribeLastError(message, sizeof message);
  ReportFolderFailure(path, FilingReason::kUnreadable, message);
}

void Walk(char* path);

// Walks a folder's entries, depth-first, unless this drop has walked that
// very folder already, by whatever name: links and junctions may lead
// back into a folder, or to one folder from many places.
void WalkFolder(const char* path) {
  os::FolderId id;
  if (os::GetFolderId(path, &id) && !drop_session::FirstVisit(id)) return;

  // A folder whose search pattern is too long for this side is a failure,
  // never passed over in silence.
  const std::string pattern = std::string(path) + os::kSeparator + "*.*";
  if (!os::PathFits(pattern.c_str())) {
    ReportFolderFailure(path, FilingReason::kPathTooLong, "");
    return;
  }

  os::FolderSearch search;
  if (!search.Start(pattern.c_str())) {
    if (search.Failed()) ReportUnlistable(path);
    return;
  }
  std::string child;
  bool more;
  do {
    // Find-next semantics: the entry made current stays valid even when no
    // more follow. The stop is tested by each child call, not here.
    more = search.Next();
    const char* name = search.Name();
    if (name[0] == '.') continue;  // ".", ".." and every other dot-name
    child.assign(path).append(1, os::kSeparator).append(name);
    Walk(&child[0]);
  } while (more);
  if (search.Failed()) ReportUnlistable(path);
}

void Walk(char* path) {
  if (g_nDropState.load() == DROP_STOPPING) return;

  // Lowering the drive letter is harmless only where case does not count.
  if (os::kPathsIgnoreCase && std::isupper(static_cast<unsigned char>(path[0]))) path[0] += 'a' - 'A';

  if (IsArchiveRoot(path)) return;

  // A path too long for this side can't be told to be a folder: FilePhoto
  // fails it with its reason.
  if (!os::PathFits(path) || !os::IsFolder(path)) {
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
