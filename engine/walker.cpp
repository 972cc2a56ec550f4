#include "walker.h"

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "archive_path.h"
#include "drop.h"
#include "drop_session.h"
#include "drop_state.h"
#include "filing.h"
#include "filing_observer.h"
#include "os.h"
#include "shot_filing.h"

namespace {

bool IsArchiveRoot(const char* path) {
  char root[kPathBufferSize];
  return MakeArchivePath("", root) && os::SamePath(path, root);
}

// Shots are made of media files of every kind: only the rules that take
// them all file by shots.
bool FilesByShots(const DropSession& drop) { return drop.Rules().allKinds && drop.Rules().shots; }

void ReportFolderFailure(DropSession& drop, const char* path, FilingReason reason, const char* detail) {
  drop.Report(FilingReport{path, FilingOutcome::kFailed, reason, detail, ""});
}

// Whether path is a folder to walk, by what its folder's listing told of it
// where it told. A path too long for this side can't be told to be a
// folder: its filing fails it with its reason.
bool IsFolderToWalk(const char* path, os::EntryKind listed) {
  if (!os::PathFits(path)) return false;
  return listed == os::EntryKind::kUnknown ? os::IsFolder(path) : listed == os::EntryKind::kFolder;
}

void Walk(DropSession& drop, char* path, os::EntryKind listed);
void WalkFolder(DropSession& drop, const char* path);

// With the rules' shots, a folder's files are filed shot by shot: the
// folder is listed whole first, its files grouped by name, and each folder
// walked where the listing has it, so that memory holds one folder's names.
void WalkShots(DropSession& drop, os::FolderSearch& search, const char* path) {
  std::vector<std::string> entries;
  std::vector<bool> isFile;
  std::vector<std::string> files;
  bool more;
  do {
    more = search.Next();
    const char* name = search.Name();
    if (name[0] == '.') continue;  // ".", ".." and every other dot-name
    std::string child = std::string(path).append(1, os::kSeparator).append(name);
    // An entry no call can reach by any name is a failure, never dropped.
    if (!search.NameReachable()) {
      ReportFolderFailure(drop, child.c_str(), FilingReason::kNameNotRepresentable, "");
      continue;
    }
    if (IsArchiveRoot(child.c_str())) continue;
    const bool file = !IsFolderToWalk(child.c_str(), search.Kind());
    if (file) files.push_back(child);
    entries.push_back(std::move(child));
    isFile.push_back(file);
  } while (more);
  FolderShots shots(drop, std::move(files));
  size_t nextFile = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (g_nDropState.load() == DROP_STOPPING) return;
    if (isFile[i]) {
      shots.FileAt(nextFile++);
    } else {
      WalkFolder(drop, entries[i].c_str());
    }
  }
}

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
  if (FilesByShots(drop)) {
    WalkShots(drop, search, path);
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
    Walk(drop, &child[0], search.Kind());
  } while (more);
  if (!listing.ok()) ReportFolderFailure(drop, path, FilingReason::kUnreadable, listing.reason().c_str());
}

void Walk(DropSession& drop, char* path, os::EntryKind listed) {
  if (g_nDropState.load() == DROP_STOPPING) return;

  // Lowering the drive letter is harmless only where case does not count.
  if (os::kPathsIgnoreCase && std::isupper(static_cast<unsigned char>(path[0]))) path[0] += 'a' - 'A';

  if (IsArchiveRoot(path)) return;

  if (!IsFolderToWalk(path, listed)) {
    // A file named on its own is a folder of one for the shots.
    if (FilesByShots(drop)) {
      FolderShots(drop, {path}).FileAt(0);
    } else {
      (void)FilePhoto(path);
    }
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
  WithinDrop([path](DropSession& drop) { Walk(drop, path, os::EntryKind::kUnknown); });
}

void ProcessUnreachablePath(const char* shownPath) {
  WithinDrop([shownPath](DropSession& drop) {
    ReportFolderFailure(drop, shownPath, FilingReason::kNameNotRepresentable, "");
  });
}
