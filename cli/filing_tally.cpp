/*
 * Counts what became of the files and words the totals for the summary. Count takes one report at
 * a time and raises seen and the counter of its outcome; a passed-over file also goes to the group
 * that GroupOf picks for its reason. FormatCounts then reads the tally and takes the list in
 * brackets from FormatPassedOverGroups. The groups double as indexes into passedOverBy, so the
 * enum's order is the order of the printed list.
 */
#include "filing_tally.h"

#include <cstring>

#include "media_filing_date.h"
#include "plural.h"
#include "undated_area.h"

namespace {

}  // namespace

// A reason added later without a case of its own falls to the default and is told as a file with
// no usable date.
PassedOverGroup GroupOf(FilingReason reason) {
  switch (reason) {
    case FilingReason::kNotJpegName: return PassedOverGroup::kNotPhotoName;
    case FilingReason::kNotMediaName: return PassedOverGroup::kNotMediaName;
    case FilingReason::kNotRegularFile: return PassedOverGroup::kNotRegularFile;
    case FilingReason::kOrphanCompanion: return PassedOverGroup::kOrphanCompanion;
    case FilingReason::kShotNotFiled: return PassedOverGroup::kShotNotFiled;
    case FilingReason::kTakeoutJsonShared: return PassedOverGroup::kTakeoutJsonShared;
    case FilingReason::kCompanionNameTaken: return PassedOverGroup::kCompanionNameTaken;
    case FilingReason::kLikeReservation: return PassedOverGroup::kLikeReservation;
    case FilingReason::kDotName: return PassedOverGroup::kDotName;
    default: return PassedOverGroup::kNoDate;  // no EXIF first, no capture date, out of range
  }
}

namespace {

const char* GroupWords(PassedOverGroup group) {
  switch (group) {
    case PassedOverGroup::kNotPhotoName: return "not a photo name";
    case PassedOverGroup::kNotMediaName: return "not a photo or video name";
    case PassedOverGroup::kNoDate: return "no usable date";
    case PassedOverGroup::kNotRegularFile: return "not a regular file";
    case PassedOverGroup::kOrphanCompanion: return "companion without its photo or video";
    case PassedOverGroup::kShotNotFiled: return "companion of a file not filed";
    case PassedOverGroup::kTakeoutJsonShared: return "Takeout JSON of two files";
    case PassedOverGroup::kCompanionNameTaken: return "companion whose archive name another takes";
    case PassedOverGroup::kLikeReservation: return "too small to be told from a name reservation";
    case PassedOverGroup::kDotName: return "dot-name";
    case PassedOverGroup::kCount: break;
  }
  return "";
}

}  // namespace

void FilingTally::Count(const FilingReport& report) {
  ++seen;
  // Counted apart from the outcome: the same file is in one of the counts below too, so this one
  // is not to be added to them.
  if (report.warning && report.warning[0]) ++cutShort;
  // dateSource may be null, which strcmp can't take, so it is tested first. A file kept undated
  // counts under filed as well.
  if (report.outcome == FilingOutcome::kCopied && report.dateSource && std::strcmp(report.dateSource, kUndatedFolder) == 0) {
    ++keptUndated;
  }
  switch (report.outcome) {
    case FilingOutcome::kCopied: ++filed; break;
    case FilingOutcome::kAlreadyHeld: ++alreadyHeld; break;
    case FilingOutcome::kPassedOver:
      ++passedOver;
      ++passedOverBy[static_cast<int>(GroupOf(report.reason))];
      // The reason is tested and not the group, since the kNoDate group also takes in other
      // reasons without a case in GroupOf.
      if (report.reason == FilingReason::kNoDate && NameOrFolderHoldsDate(report.path)) {
        ++undatedWithNameDate;
      }
      break;
    case FilingOutcome::kFailed: ++failed; break;
    case FilingOutcome::kNotAttempted:
      ++notAttempted;
      // The last reason stands: FormatCounts names one for all the files not attempted.
      stoppedBy = report.reason;
      break;
  }
}

std::string FormatCounts(const FilingTally& tally) {
  std::string counts = Grouped(tally.seen) + " seen, " + Grouped(tally.filed) +
                       (tally.dryRun ? " would be filed, " : " filed, ") + Grouped(tally.alreadyHeld) +
                       " already held, " + Grouped(tally.passedOver) + " passed over";
  const std::string groups = FormatPassedOverGroups(tally);
  if (!groups.empty()) counts += " (" + groups + ")";
  counts += ", " + Grouped(tally.failed) + (tally.dryRun ? " would fail" : " failed");
  if (tally.notAttempted > 0) {
    counts += ", " + Grouped(tally.notAttempted) + " not attempted (" + FilingReasonText(tally.stoppedBy) + ")";
  }
  return counts;
}

std::string FormatPassedOverGroups(const FilingTally& tally, PassedOverGroup skip) {
  std::string groups;
  for (int g = 0; g < static_cast<int>(PassedOverGroup::kCount); ++g) {
    // With the default skip, kCount, no index matches and only empty groups drop out.
    if (tally.passedOverBy[g] == 0 || g == static_cast<int>(skip)) continue;
    groups += (groups.empty() ? "" : ", ") + Grouped(tally.passedOverBy[g]) + " " +
              GroupWords(static_cast<PassedOverGroup>(g));
  }
  return groups;
}
