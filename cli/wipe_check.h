// --safe-to-wipe: whether every file at or below a PATH is in the archive
// with the same bytes, judged on the dry run's own decisions: only a file
// the filing finds already held is held (in the undated area too,
// undated_area.h; the dry run reads the archive's
// copy: no sum is trusted alone; a card's sidecar the archive's edited
// copy was filed from is held by the filing's rule, JudgeCardSidecar in
// sidecar_version.h, only once that copy was read). A file it would copy,
// one that would fail, one it would pass over (no usable date, a kind it
// does not file, a companion without its photo, a dot-name) are not, and
// are listed.
// Only what devices and systems write for themselves (system_files.h) is
// passed over without counting against the answer, counted by reason.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "filing_observer.h"
#include "filing_tally.h"
#include "os.h"

// How the check takes one file's decision.
enum class WipeStanding {
  kHeld,        // in the archive with the same bytes
  kNotHeld,     // keeps the PATH from being safe to wipe: listed
  kSystemOwn,   // a device's or system's own file: counted by reason
  kAvchdIndex,  // a camcorder's index: its own once its clips are held
  kNoFile,      // a FIFO, socket or device: no bytes to keep
};

WipeStanding JudgeWipeFile(const FilingReport& report, const char** systemReason);

// True when a file with this decision keeps the PATH from being safe to
// wipe, and is listed for it.
bool KeepsFromWipe(const FilingReport& report);

// What the check learns of one PATH beside the filing's counts.
struct WipeTally {
  uint64_t otherNotHeld = 0;  // not held, and neither to be copied nor undated
  std::map<std::string, uint64_t> systemOwn;  // by reason
  std::vector<std::string> avchdIndexes;      // waiting on their clips
  uint64_t clipsNotHeld = 0;  // AVCHD clips (below BDMV) not in the archive

  void Count(const FilingReport& report);
};

// What one PATH's decisions tell.
struct WipeVerdict {
  bool safe = false;
  std::string line;  // the summary line, without "zorvane-file: " and its newline
  // AVCHD index files whose clips are not all held: each keeps the PATH
  // from being safe, and is to be listed with this reason.
  std::vector<std::string> indexesNotHeld;
};

// "safe to wipe: all 1,284 photos, videos and companions on PATH are in the
// archive", or "not safe to wipe: 3 of 1,284 files on PATH are not in the
// archive (2 not copied, 1 without a usable date)"; the device's and
// system's own files are named behind, by reason. A check that was stopped
// is never safe: "not known to be safe to wipe: ...".
WipeVerdict JudgeWipe(const FilingTally& tally, const WipeTally& wipe, const std::string& path, bool stopped);

// An archive on a mount that drops flushes may not hold on its storage what
// the check found there: never safe, and the line says why and which mount
// of the same storage would let the check answer.
void RefuseOnDroppedFlushes(const os::DroppedFlushes& dropping, WipeVerdict* verdict);
