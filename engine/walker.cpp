#include "walker.h"

#include <cctype>
#include <string>

#include "archive_path.h"
#include "drop.h"
#include "drop_session.h"
#include "drop_state.h"
#include "filing.h"
#include "filing_observer.h"
#include "os.h"

namespace {

bool IsArchiveRoot(const char* path) {
  char root[kPathBufferSize];
  return MakeArchivePath("", root) && os::SamePath(path, root);
}

void ReportFolderFailure(DropSession& drop, const char* path, FilingReason reason, const char* detail) {
  drop.Report(FilingReport{path, FilingOutcome::kFailed, reason, detail, ""});
}

void Walk(DropSession& drop, char* path);

// Walks a folder's entries, depth-first, unless this drop has walked that
// very folder already, by whatever name: links and junctions may lead
// back into a folder, or to one folder from many places.
void WalkFolder(DropSession& drop, const char* path) {
  os::FolderId id;
  if (os::GetFolderId(path, &id) && !drop.FirstVisit(id)) return;

  // A folder whose search pattern is too long for this side is a failure,
  // never passed over in silence.
  const std::string pattern = std::string(path) + os::kSeparator + "*.*";
  if (!os::PathFits(pattern.c_str())) {
    ReportFolderFailure(drop, path, FilingReason::kPathTooLong, "");
    return;
  }

  // A folder that exists but can't be listed is a failure, not an empty
  // one; the search keeps the listing's own error for the report.
  os::FolderSearch search;
  os::Error listing;
  if (!search.Start(pattern.c_str(), &listing)) {
    if (!listing.ok()) ReportFolderFailure(drop, path, FilingReason::kUnreadable, listing.reason().c_str());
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
    // An entry no call can reach by any name is a failure, never dropped.
    if (!search.NameReachable()) {
      ReportFolderFailure(drop, child.c_str(), FilingReason::kNameNotRepresentable, "");
      continue;
    }
    Walk(drop, &child[0]);
  } while (more);
  if (!listing.ok()) ReportFolderFailure(drop, path, FilingReason::kUnreadable, listing.reason().c_str());
}

void Walk(DropSession& drop, char* path) {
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

  WalkFolder(drop, path);
}

}  // namespace

namespace {

// Runs step in the drop open on this thread, or outside any in a drop of
// its own, ended before it returns.
template <typename Step>
void WithinDrop(Step step) {
  if (DropSession* drop = ScopedDrop::OpenOnThisThread()) {
    step(*drop);
    return;
  }
  ScopedDrop own{DropSettings()};
  step(own.Session());
}

}  // namespace

void ProcessPath(char* path) {
  WithinDrop([path](DropSession& drop) { Walk(drop, path); });
}

void ProcessUnreachablePath(const char* shownPath) {
  WithinDrop([shownPath](DropSession& drop) {
    ReportFolderFailure(drop, shownPath, FilingReason::kNameNotRepresentable, "");
  });
}
