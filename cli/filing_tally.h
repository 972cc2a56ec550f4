// Counts of what became of the files handed to the filing.
#pragma once

#include <cstdint>
#include <string>

#include "filing_observer.h"

struct FilingTally {
  uint64_t seen = 0;
  uint64_t filed = 0;
  uint64_t alreadyHeld = 0;
  uint64_t passedOver = 0;
  uint64_t failed = 0;
  bool dryRun = false;  // the counts are decisions: nothing was written

  void Count(FilingOutcome outcome);
};

// "S seen, F filed, H already held, P passed over, X failed"; in a dry run
// "F would be filed" and "X would fail".
std::string FormatCounts(const FilingTally& tally);
