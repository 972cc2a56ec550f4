#include "filing_tally.h"

#include <cinttypes>
#include <cstdio>

void FilingTally::Count(FilingOutcome outcome) {
  ++seen;
  switch (outcome) {
    case FilingOutcome::kCopied: ++filed; break;
    case FilingOutcome::kAlreadyHeld: ++alreadyHeld; break;
    case FilingOutcome::kPassedOver: ++passedOver; break;
    case FilingOutcome::kFailed: ++failed; break;
  }
}

std::string FormatCounts(const FilingTally& tally) {
  char text[200];
  std::snprintf(text, sizeof text,
                "%" PRIu64 " seen, %" PRIu64 " %s, %" PRIu64 " already held, %" PRIu64 " passed over, %" PRIu64 " %s",
                tally.seen, tally.filed, tally.dryRun ? "would be filed" : "filed", tally.alreadyHeld, tally.passedOver,
                tally.failed, tally.dryRun ? "would fail" : "failed");
  return text;
}
