#include "wipe_check.h"

#include "plural.h"

bool KeepsFromWipe(const FilingReport& report) {
  switch (report.outcome) {
    case FilingOutcome::kAlreadyHeld: return false;
    case FilingOutcome::kPassedOver:
      // A name of no media kind, or no file at all, is nothing the filing takes.
      return report.reason != FilingReason::kNotMediaName && report.reason != FilingReason::kNotJpegName &&
             report.reason != FilingReason::kNotRegularFile;
    case FilingOutcome::kCopied:
    case FilingOutcome::kFailed:
    case FilingOutcome::kNotAttempted: break;
  }
  return true;
}

WipeVerdict JudgeWipe(const FilingTally& tally, const std::string& path, bool stopped) {
  // FilingTally's kNoDate group holds every passed-over file the filing
  // would take but for its date, as KeepsFromWipe judges them.
  const uint64_t undated = tally.passedOverBy[static_cast<int>(PassedOverGroup::kNoDate)];
  // A photo's name over a few plain bytes, which the archive never takes.
  const uint64_t unfileable = tally.passedOverBy[static_cast<int>(PassedOverGroup::kLikeReservation)];
  const uint64_t notCopied = tally.filed + tally.failed + tally.notAttempted;
  const uint64_t missing = notCopied + undated + unfileable;
  const uint64_t total = tally.alreadyHeld + missing;
  WipeVerdict verdict;
  verdict.safe = missing == 0 && !stopped;
  if (stopped) {
    verdict.line = "not known to be safe to wipe: the check of " + path + " was stopped, " + Grouped(missing) +
                   " of the " + Grouped(total) + " photos, videos and companions seen are not in the archive";
  } else if (verdict.safe) {
    verdict.line = "safe to wipe: all " + Grouped(total) + " photos, videos and companions on " + path +
                   " are in the archive";
  } else {
    std::string why;
    if (notCopied > 0) why = Grouped(notCopied) + " not copied";
    if (undated > 0) why += (why.empty() ? "" : ", ") + Grouped(undated) + " without a usable date";
    if (unfileable > 0) why += (why.empty() ? "" : ", ") + Grouped(unfileable) + " too small to be told from a name reservation";
    verdict.line = "not safe to wipe: " + Grouped(missing) + " of " + Grouped(total) +
                   " photos, videos and companions on " + path + " are not in the archive" +
                   (why.empty() ? "" : " (" + why + ")");
  }
  const std::string others = FormatPassedOverGroups(tally, PassedOverGroup::kNoDate);
  if (!others.empty()) verdict.line += "; not in it either, passed over: " + others;
  return verdict;
}

void RefuseOnDroppedFlushes(const os::DroppedFlushes& dropping, WipeVerdict* verdict) {
  if (!verdict->safe) return;
  verdict->safe = false;
  const std::string held = verdict->line.substr(verdict->line.find(':') + 2);
  verdict->line = "not known to be safe to wipe: " + held + ", as " + dropping.mountPoint + " (" + dropping.kind +
                  ") shows it, but it does not put what is written on the storage when asked to, so it may not be "
                  "there; the check can answer through " + dropping.instead;
}
