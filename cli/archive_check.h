// The archive check: reads every entry below an archive root, never writes,
// and tells each problem it finds. The archive holds only date folders
// YYYY/MM/DD and in them photos named YYYYMMDD-HHMMSS-NN.jpg after their
// own EXIF capture date, none empty or cut short, no two of one second with
// the same bytes, and no copy left under its temporary name.
#pragma once

#include <cstdint>

enum class ArchiveProblem {
  kNone,            // a photo with nothing wrong (told only to listeners of every file)
  kStrayFolder,     // a folder where only date folders belong; not looked into
  kStrayFile,       // a file whose name is not of the archive's form, or outside a day folder
  kTemporaryFile,   // a copy left under its temporary name
  kMisplaced,       // an archive name in another date's folder (detail: where it belongs)
  kEmpty,           // no bytes at all
  kCutShort,        // the bytes end before the JPEG's end-of-image marker
  kMalformed,       // not a JPEG's structure (detail: where it breaks)
  kNoCaptureDate,   // no EXIF capture date can be read
  kDateOutOfRange,  // the EXIF capture date is out of range (detail: the field)
  kDateDiffers,     // the name's date is not the EXIF date (detail: the EXIF date)
  kDuplicate,       // the same bytes as another file of its second (detail: that file)
  kUnreadable,      // cannot be listed, opened or read to its end
  kSystemEntry,     // a note, not a problem: Thumbs.db, desktop.ini, .DS_Store, or lost+found at the root
};

// A short description of a problem, e.g. "cut short".
const char* ArchiveProblemText(ArchiveProblem problem);

struct ArchiveFinding {
  const char* path;
  ArchiveProblem problem;
  const char* detail;  // "" when there is nothing to add
};

// True for the problems that are notes only: what systems leave in any
// folder they show, which says nothing against the archive.
bool IsNote(ArchiveProblem problem);

struct ArchiveCheckTotals {
  uint64_t photos = 0;      // files of the archive's form in their day folder
  uint64_t dayFolders = 0;
  uint64_t problems = 0;
  uint64_t notes = 0;
};

using ArchiveCheckListener = void (*)(const ArchiveFinding& finding, void* context);
// Told after each photo has been read, with its size.
using ArchiveCheckProgress = void (*)(uint64_t bytes, void* context);

// Checks the archive below root (an existing folder). The listener hears
// every problem and note, in the order of the sorted names, and with
// everyFile each good photo as kNone too; progress, when given, hears each
// photo read. Both get context.
ArchiveCheckTotals CheckArchive(const char* root, bool everyFile, ArchiveCheckListener listener, void* context,
                                ArchiveCheckProgress progress = nullptr);
