// --safe-to-wipe: whether every file the filing would take from a PATH (its
// photos, videos and the files that go with them) is in the archive with
// the same bytes, judged on the dry run's own decisions: only a file the
// filing finds already held is held. A file it would copy, one that would
// fail, and a media file it would pass over (no usable date) are not; what
// is no media file at all is counted apart, by reason.
#pragma once

#include <string>

#include "filing_observer.h"
#include "filing_tally.h"
#include "os.h"

// True when a file with this decision keeps the PATH from being safe to wipe.
bool KeepsFromWipe(const FilingReport& report);

// What one PATH's decisions tell.
struct WipeVerdict {
  bool safe = false;
  std::string line;  // the summary line, without "zorvane-file: " and its newline
};

// "safe to wipe: all 1,284 photos, videos and companions on PATH are in the
// archive", or "not safe to wipe: 3 of 1,284 ... are not in the archive
// (2 not copied, 1 without a usable date)"; files passed over that are no
// media are named behind, as they are not in the archive either. A check
// that was stopped is never safe: "not known to be safe to wipe: ...".
WipeVerdict JudgeWipe(const FilingTally& tally, const std::string& path, bool stopped);

// An archive on a mount that drops flushes may not hold on its storage what
// the check found there: never safe, and the line says why and which mount
// of the same storage would let the check answer.
void RefuseOnDroppedFlushes(const os::DroppedFlushes& dropping, WipeVerdict* verdict);
