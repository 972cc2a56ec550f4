/*
 * Judges from the filing's reports whether a path may be wiped. JudgeWipeFile gives one report its
 * standing, and both KeepsFromWipe and WipeTally::Count rest on it, so they agree on each file.
 * Once every report is counted, JudgeWipe joins the tally with the filing's own into a verdict and
 * its line. RefuseOnDroppedFlushes comes after that, as it rewrites the finished line.
 */
#include "wipe_check.h"

#include "plural.h"
#include "system_files.h"

// Sets *systemReason to null first and leaves it so unless the standing is kSystemOwn; only then
// may a caller use it.
WipeStanding JudgeWipeFile(const FilingReport& report, const char** systemReason) {
  *systemReason = nullptr;
  switch (report.outcome) {
    case FilingOutcome::kAlreadyHeld: return WipeStanding::kHeld;
    case FilingOutcome::kCopied:
    case FilingOutcome::kFailed:
    case FilingOutcome::kNotAttempted: return WipeStanding::kNotHeld;
    case FilingOutcome::kPassedOver: break;
  }
  if (report.reason == FilingReason::kNotRegularFile) return WipeStanding::kNoFile;
  // Only what the filing does not take as a photo, video or companion may
  // be a device's own: a photo is never excused by the folder it lies in.
  const bool notTaken = report.reason == FilingReason::kNotMediaName || report.reason == FilingReason::kNotJpegName ||
                        report.reason == FilingReason::kDotName;
  // Any other reason for passing a file over counts against the wipe, so a reason added later does
  // too until it is named above.
  if (!notTaken) return WipeStanding::kNotHeld;
  // For a dot-name, a detail that is not empty is what marks a folder.
  const bool folder = report.reason == FilingReason::kDotName && report.detail && report.detail[0] != '\0';
  if (report.reason != FilingReason::kDotName && IsAvchdIndex(report.path)) return WipeStanding::kAvchdIndex;
  *systemReason = SystemFileReason(report.path, folder);
  return *systemReason ? WipeStanding::kSystemOwn : WipeStanding::kNotHeld;
}

bool KeepsFromWipe(const FilingReport& report) {
  const char* reason;
  return JudgeWipeFile(report, &reason) == WipeStanding::kNotHeld;
}

void WipeTally::Count(const FilingReport& report) {
  const char* reason;
  const WipeStanding standing = JudgeWipeFile(report, &reason);
  // Any transport stream not held keeps a camcorder's index files.
  if (standing != WipeStanding::kHeld && std::string(report.kind ? report.kind : "") == "mpeg-ts") ++clipsNotHeld;
  switch (standing) {
    case WipeStanding::kNotHeld:
      // Those to copy and those without a date the filing's tally counts.
      if (report.outcome == FilingOutcome::kPassedOver && GroupOf(report.reason) != PassedOverGroup::kNoDate &&
          GroupOf(report.reason) != PassedOverGroup::kLikeReservation) {
        // JudgeWipe adds this number to the filing's counts for those two groups, so counting
        // their files here as well would put them in the total twice.
        ++otherNotHeld;
      }
      break;
    case WipeStanding::kSystemOwn: ++systemOwn[reason]; break;
    case WipeStanding::kAvchdIndex: avchdIndexes.push_back(report.path); break;
    case WipeStanding::kHeld:
    case WipeStanding::kNoFile: break;
  }
}

WipeVerdict JudgeWipe(const FilingTally& tally, const WipeTally& wipe, const std::string& path, bool stopped) {
  WipeVerdict verdict;
  // A copy, because the camcorder indexes may join it below while the tally stays as it was
  // counted.
  std::map<std::string, uint64_t> systemOwn = wipe.systemOwn;
  uint64_t other = wipe.otherNotHeld;
  // A camcorder's index is worth nothing only beside the clips it indexes.
  if (wipe.clipsNotHeld > 0) {
    verdict.indexesNotHeld = wipe.avchdIndexes;
    other += wipe.avchdIndexes.size();
  } else if (!wipe.avchdIndexes.empty()) {
    // With no clip missing, the indexes move to the device's own files: they are named in the line
    // but do not count as missing.
    systemOwn["AVCHD index of clips held"] += wipe.avchdIndexes.size();
  }
  // FilingTally's kNoDate group holds every media file passed over for its
  // date or its content.
  const uint64_t undated = tally.passedOverBy[static_cast<int>(PassedOverGroup::kNoDate)];
  // A photo's name over a few plain bytes, which the archive never takes.
  const uint64_t unfileable = tally.passedOverBy[static_cast<int>(PassedOverGroup::kLikeReservation)];
  // The reports come from a dry run, so filed means a file that would be copied and is not in the
  // archive yet.
  const uint64_t notCopied = tally.filed + tally.failed + tally.notAttempted;
  const uint64_t missing = notCopied + undated + unfileable + other;
  // With 1,281 files held, 2 to copy and 1 undated, missing is 3 and the total 1,284. The system's
  // own files are in neither number.
  const uint64_t total = tally.alreadyHeld + missing;
  verdict.safe = missing == 0 && !stopped;
  // This comes before the other cases, as a stopped check that has met nothing missing still
  // cannot speak for the files it did not reach.
  if (stopped) {
    verdict.line = "not known to be safe to wipe: the check of " + path + " was stopped, " + Grouped(missing) +
                   " of the " + Grouped(total) + " files seen " + IsOrAre(missing) + " not in the archive";
  } else if (verdict.safe) {
    verdict.line = total == 1 ? "safe to wipe: the 1 photo, video or companion on " + path + " is in the archive"
                              : "safe to wipe: all " + Grouped(total) + " photos, videos and companions on " + path +
                                    " are in the archive";
  } else {
    std::string why;
    if (notCopied > 0) why = Grouped(notCopied) + " not copied";
    if (undated > 0) why += (why.empty() ? "" : ", ") + Grouped(undated) + " without a usable date";
    if (unfileable > 0) why += (why.empty() ? "" : ", ") + Grouped(unfileable) + " too small to be told from a name reservation";
    if (other > 0) why += (why.empty() ? "" : ", ") + Grouped(other) + " not filed by this tool";
    verdict.line = "not safe to wipe: " + Grouped(missing) + " of " + Grouped(total) + " files on " + path + " " +
                   IsOrAre(missing) + " not in the archive (" + why + ")";
  }
  std::string own;
  // The map is sorted by reason, so the same counts always give the same line.
  for (const auto& entry : systemOwn) own += (own.empty() ? "" : ", ") + Grouped(entry.second) + " " + entry.first;
  if (!own.empty()) verdict.line += "; passed over as the device's or system's own: " + own;
  return verdict;
}

void RefuseOnDroppedFlushes(const os::DroppedFlushes& dropping, WipeVerdict* verdict) {
  // A verdict that is not safe already says no, and its line keeps its own reasons.
  if (!verdict->safe) return;
  verdict->safe = false;
  // A safe line begins with "safe to wipe: ", so the first colon is that one, even when the path
  // holds another. What follows the colon and its blank is kept. Changing how JudgeWipe begins
  // that line would break this cut.
  const std::string held = verdict->line.substr(verdict->line.find(':') + 2);
  verdict->line = "not known to be safe to wipe: " + held + ", as " + dropping.mountPoint + " (" + dropping.kind +
                  ") shows it, but it does not put what is written on the storage when asked to, so it may not be "
                  "there; the check can answer through " + dropping.instead;
}
