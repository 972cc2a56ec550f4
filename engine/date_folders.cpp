#include "date_folders.h"

#include <cstdio>
#include <string>

#include "archive_path.h"
#include "os.h"

bool MakeDateFolderPath(const CaptureTime& t, int levels, char (&path)[kPathBufferSize]) {
  using F = CaptureField;
  const char sep = os::kSeparator;
  char below[kPathBufferSize];
  if (levels == 1) {
    std::snprintf(below, sizeof below, "%04d", t[F::kYear]);
  } else if (levels == 2) {
    std::snprintf(below, sizeof below, "%04d%c%02d", t[F::kYear], sep, t[F::kMonth]);
  } else {
    std::snprintf(below, sizeof below, "%04d%c%02d%c%02d", t[F::kYear], sep, t[F::kMonth], sep, t[F::kDay]);
  }
  return MakeArchivePath(below, path);
}

bool MakeDateFoldersOf(const CaptureTime& t, bool make, FilingFailure* failure, DateFolderMarks* known,
                       bool* madeDay) {
  if (madeDay) *madeDay = false;
  for (int levels = 1; levels <= 3; ++levels) {
    char path[kPathBufferSize];
    if (!MakeDateFolderPath(t, levels, path)) {
      *failure = {FilingReason::kCopyFailed, "the archive path is too long"};
      return false;
    }
    if (known && known->Has(t, levels)) continue;
    // Made first, where it is to be made: a folder that stands already
    // refuses that, and only a refusal asks what stands there.
    bool made = false;
    os::Error error;
    if (make && os::CreateFolder(path, &error)) {
      made = true;
    } else if (os::IsFolder(path)) {
      // It stands already, or another run made it meanwhile.
    } else if (os::PathExists(path) && !os::IsFolder(path)) {
      // Asked again: another run may have made the folder between the two
      // questions, and a folder once made stays.
      *failure = {FilingReason::kCopyFailed, std::string("a file stands where the date folder belongs: ") + path};
      return false;
    } else if (!make) {
      return true;
    } else {
      *failure = {ArchiveFailureReason(error.kind()), error.Message()};
      return false;
    }
    if (known) known->Mark(t, levels);
    if (madeDay && levels == 3) *madeDay = made;
  }
  return true;
}
