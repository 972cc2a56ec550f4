#include "walker.h"

#include <cctype>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "archive_path.h"
#include "drop.h"
#include "drop_session.h"
#include "filing_steps.h"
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
  Decision failed = Failed(reason, detail);
  failed.path = path;
  drop.Report(std::move(failed));
}

bool IsFolderToWalk(const char* path, os::EntryKind listed);

// A dot-named entry, told where the drop asks: a folder is not looked into.
void ReportDotName(DropSession& drop, const char* path, os::EntryKind listed) {
  Decision passed = PassedOver(FilingReason::kDotName, IsFolderToWalk(path, listed) ? "a folder, not looked into" : "");
  passed.path = path;
  drop.Report(std::move(passed));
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

// Hands each entry of the search's folder at path, in the listing's order,
// to take(child path, listed kind), but the dot-names; an entry no call
// can reach by any name is a failure, never dropped. Find-next semantics:
// the entry made current stays valid even when no more follow.
template <typename Take>
void ForEachEntry(DropSession& drop, os::FolderSearch& search, const char* path, Take take) {
  std::string child;
  bool more;
  do {
    more = search.Next();
    const char* name = search.Name();
    if (name[0] == '.') {  // ".", ".." and every other dot-name
      if (drop.ReportsDotNames() && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) {
        child.assign(path).append(1, os::kSeparator).append(name);
        ReportDotName(drop, child.c_str(), search.Kind());
      }
      continue;
    }
    child.assign(path).append(1, os::kSeparator).append(name);
    if (!search.NameReachable()) {
      ReportFolderFailure(drop, child.c_str(), FilingReason::kNameNotRepresentable, "");
      continue;
    }
    take(child, search.Kind());
  } while (more);
}

// Dates each of a folder's files, and has it compared ahead with the
// archive's files it would be held by. Its filing dates it again: this
// reading is only a guess at what the filing will compare.
void CompareAhead(DropSession& drop, const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    if (drop.Stopping()) return;
    os::SourceFile source;
    DatedSource dated;
    Decision refusal;
    CaptureTime t;
    if (!OpenAndDate(file.c_str(), drop, source, &dated, &refusal) || !TestDate(dated, &t, &refusal)) continue;
    drop.CompareAheadOf(file.c_str(), t, dated.extension);
  }
}

// With the rules' shots, a folder's files are filed shot by shot: the
// folder is listed whole first, its files grouped by name, and each folder
// walked where the listing has it, so that memory holds one folder's names.
void WalkShots(DropSession& drop, os::FolderSearch& search, const char* path) {
  std::vector<std::string> entries;
  std::vector<bool> isFile;
  std::vector<std::string> files;
  ForEachEntry(drop, search, path, [&](const std::string& child, os::EntryKind listed) {
    if (IsArchiveRoot(child.c_str())) return;
    const bool file = !IsFolderToWalk(child.c_str(), listed);
    if (file) files.push_back(child);
    entries.push_back(child);
    isFile.push_back(file);
  });
  if (drop.ComparesAhead()) CompareAhead(drop, files);
  FolderShots shots(drop, files);
  size_t nextFile = 0;
  for (size_t i = 0; i < entries.size() && !drop.Stopping(); ++i) {
    if (isFile[i]) {
      shots.FileAt(nextFile++);
    } else {
      WalkFolder(drop, entries[i].c_str());
    }
  }
  drop.ForgetComparesOf(files);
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
  } else {
    // The stop is tested by each child's walk, not here.
    ForEachEntry(drop, search, path, [&drop](std::string& child, os::EntryKind listed) {
      Walk(drop, &child[0], listed);
    });
  }
  if (!listing.ok()) ReportFolderFailure(drop, path, FilingReason::kUnreadable, listing.reason().c_str());
}

void Walk(DropSession& drop, char* path, os::EntryKind listed) {
  if (drop.Stopping()) return;

  if (IsArchiveRoot(path)) return;

  if (!IsFolderToWalk(path, listed)) {
    // A file named on its own is a folder of one for the shots.
    if (FilesByShots(drop)) {
      FolderShots(drop, {path}).FileAt(0);
    } else {
      (void)FileOnItsOwn(drop, path);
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
  // Lowering the drive letter is harmless only where case does not count;
  // every path below it is built from it.
  if (os::kPathsIgnoreCase && std::isupper(static_cast<unsigned char>(path[0]))) path[0] += 'a' - 'A';
  WithinDrop([path](DropSession& drop) {
    drop.BeginPath(path);
    Walk(drop, path, os::EntryKind::kUnknown);
  });
}

void ProcessUnreachablePath(const char* shownPath) {
  WithinDrop([shownPath](DropSession& drop) {
    ReportFolderFailure(drop, shownPath, FilingReason::kNameNotRepresentable, "");
  });
}
