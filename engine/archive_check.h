// The archive check: reads every entry below an archive root, never writes,
// and tells each problem it finds. The archive holds only date folders
// YYYY/MM/DD and in them photos and videos named YYYYMMDD-HHMMSS-NN.ext
// (ext the archive extension of their kind) after their own capture date
// (or, for a member of a shot, its shot's), and the companions of their
// shots (companion_kind.h) beside them,
// none empty, cut short or malformed, no two of one second and one
// extension with the same bytes, and no copy left under its temporary name.
// Beside them, the undated area (undated_area.h) holds files of any name,
// each held only against its sum.
// Every file is read to its end and held against the sum its day folder
// keeps for it (sum_store.h): a sum's diagnosis wins over the structure's,
// since a changed byte can look like any fault of structure.
#pragma once

#include <cstdint>
#include <string>

#include "media_kind.h"

enum class ArchiveProblem {
  kNone,            // a file with nothing wrong (told only to listeners of every file; detail: "unsealed..." with no sum)
  kStrayFolder,     // a folder where only date folders belong; not looked into
  kStrayFile,       // a file whose name is not of the archive's form, or outside a day folder
  kTemporaryFile,   // a copy left under its temporary name
  kMisplaced,       // an archive name in another date's folder (detail: where it belongs)
  kEmpty,           // no bytes at all
  kCutShort,        // the bytes end inside a part of the file's structure (detail: which)
  kMalformed,       // not its kind's structure (detail: what breaks, and where)
  kNoCaptureDate,   // a damaged file, or one whose date's structure is broken: no capture date
  kDateOutOfRange,  // a damaged file's capture date is out of range (detail: the field)
  kDateDiffers,     // the name's date is not the file's own (detail: the file's)
  kDuplicate,       // the same bytes as another file of its second and extension (detail: that file)
  kUnreadable,      // cannot be listed, opened or read to its end
  kOrphanCompanion,  // a companion's name whose base names no photo or video held beside it
  kNotXml,          // an XMP or AAE companion that is not XML (detail: its kind)
  kTakeoutJsonUnparsed,  // a Takeout JSON companion that does not parse (detail: where it breaks)
  kSystemEntry,     // a note, not a problem: Thumbs.db, desktop.ini, .DS_Store, or lost+found at the root
  kNoDateInside,    // a note, not a problem: a whole file with no usable date, filed by its name's or Takeout JSON's date
  kDamagedSinceFiled,  // its bytes are no longer those its recorded sum was taken from
  kMissing,            // a sum stands in its day folder for a file that is gone
  kEditedSinceFiled,   // a note, not a problem: a sidecar whose bytes differ from its sum; tools write edits there
  kClockCorrected,     // a note, not a problem: named by its camera's clock as the day folder's record corrected it
  kSumsNotKept,        // sealing: the sums taken could not be kept in the day folder (detail: why)
  kCheckTimesNotKept,  // a note, not a problem: a scrub could not remember its checks, so will read them again
};

struct ArchiveFinding {
  const char* path;
  ArchiveProblem problem;
  const char* detail;      // "" when there is nothing to add
  media::MediaKind kind;   // the file's kind by its extension; kNone for folders and stray files
  // A fault of the file's structure whose bytes are those its sum was
  // taken from: so it was filed (cut short at its source); a note.
  bool asFiled = false;
};

// True for the problems that are notes only: what systems leave in any
// folder they show, and files that hold no date to check their names by;
// neither says anything against the archive.
bool IsNote(ArchiveProblem problem);

struct ArchiveCheckTotals {
  uint64_t files = 0;       // files of the archive's form in their day folder
  uint64_t dayFolders = 0;
  uint64_t problems = 0;
  uint64_t notes = 0;
  // Files with no sum kept, in day folders whose sums could be read: one
  // note for the archive, told by the caller, since a line a file would
  // say nothing more.
  uint64_t unsealed = 0;
  // Sealing: files whose sums were kept now, files that had sums, and
  // files with none that were not sealed, since their check found a fault.
  uint64_t sealed = 0;
  uint64_t hadSums = 0;
  uint64_t refused = 0;
  // A scrub: files found sound recently enough not to be read again.
  uint64_t passedOver = 0;
  // Told to stop: the day folder it stopped in; files after it unread.
  bool stopped = false;
  std::string stoppedIn;
};

using ArchiveCheckListener = void (*)(const ArchiveFinding& finding, void* context);
// Told after each file of the archive's form has been read, with its size.
using ArchiveCheckProgress = void (*)(uint64_t bytes, void* context);

// Asked before each file: true to stop the check there.
using ArchiveCheckStop = bool (*)(void* context);

struct ArchiveCheckSettings {
  bool everyFile = false;  // the listener hears each good file as kNone too
  ArchiveCheckListener listener = nullptr;
  void* context = nullptr;  // given to listener, progress and stop
  ArchiveCheckProgress progress = nullptr;
  // Seal: a file with no sum whose check finds nothing against it has its
  // sum kept as filing keeps one (sum_store.h); its bytes never change.
  bool seal = false;
  // A scrub: a file found sound at most this many seconds ago, and of the
  // same size, is passed over; each file found sound is remembered in its
  // day folder (check_times.h). Negative: every file is read, and nothing
  // written.
  int64_t recheckAfterSeconds = -1;
  ArchiveCheckStop stop = nullptr;
  // How many files are read and hashed at once; 0: one a core, up to 8.
  unsigned hashThreads = 0;
};

// Checks the archive below root (an existing folder). The listener hears
// every problem and note, in the order of the sorted names; progress, when
// given, hears each file read. Writes only with seal or a scrub.
ArchiveCheckTotals CheckArchive(const char* root, const ArchiveCheckSettings& settings);
// The check that only reads.
ArchiveCheckTotals CheckArchive(const char* root, bool everyFile, ArchiveCheckListener listener, void* context,
                                ArchiveCheckProgress progress = nullptr);
