// Everything a front end decides about a drop (drop.h), fixed for its length.
#pragma once

#include "copy_sums.h"
#include "drop_state.h"
#include "filing_observer.h"
#include "filing_rules.h"
#include "os.h"

struct DropSettings {
  // Called on the filing thread, once for every file that FilePhoto is
  // given (and for every folder the walker could not list), once its
  // outcome is known: a copy is reported only when it is durable.
  FilingObserver observer = nullptr;
  void* observerContext = nullptr;
  // Decides exactly as a real drop would, counting the photos it planned
  // earlier in the drop, and reports each decision, but makes no folder and
  // writes no file.
  bool dryRun = false;
  // A copy that the archive refuses for good (its disk is full or takes no
  // writes) ends the drop's copying: what was written is still made
  // durable, and every later file is reported not attempted, unread. Unset,
  // each file is tried.
  bool stopOnFullArchive = false;
  // When given, each copy's SHA-256 is taken by it as the copy is written
  // and kept in its day folder (sum_store.h) before the copy is reported:
  // the console tool's filing. The window's writes no sums.
  CopySums* sums = nullptr;
  // A file is held wherever its bytes stand under a number of its second,
  // found by its day folder's sums and names (DropSession::NumberHolding),
  // not only at or below the first free number: zorvane-file's filing.
  // The window's stops at the first number free or holding the same bytes.
  bool heldUnderAnyNumber = false;
  // "Already held" may be told from the sum a name was filed with and the
  // source's own, read locally, without reading the archive's copy back
  // from a share or a FUSE drive (DropSession::TrustsSumsIn). Unset (the
  // window's filing, the wipe check), the archive's copy is read.
  bool trustSums = false;
  // Every dot-named file and folder the walk passes over is reported,
  // passed over as a dot-name (a folder as one entry, not looked into).
  // Unset, they are passed over in silence, as the window does.
  bool reportDotNames = false;
  // A dry run compares a folder's photos with the archive's files that may
  // hold them this many at a time, ahead of its decisions, which it still
  // takes one by one (compare_ahead.h); 0 compares each only as it is
  // decided.
  size_t comparesInFlight = 0;
  // Which files are filed and how they are dated; the default is the
  // window program's.
  FilingRules rules;
  // Asked by the walk before each path and by every wait on other runs:
  // true once the drop is to stop. The default reads the front ends' drop
  // state word (drop_state.h).
  os::StopQuery stop = DropStopping;
};
