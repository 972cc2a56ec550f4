// Counts of what became of the files handed to the filing.
#pragma once

#include <cstdint>
#include <string>

#include "filing_observer.h"

// The broad reasons a file is passed over, for the summary.
enum class PassedOverGroup { kNotPhotoName, kNotMediaName, kNoDate, kNotRegularFile, kOrphanCompanion, kShotNotFiled,
                             kTakeoutJsonShared, kCompanionNameTaken, kLikeReservation, kDotName, kCount };

// The group of a passed-over file's reason.
PassedOverGroup GroupOf(FilingReason reason);

struct FilingTally {
  uint64_t seen = 0;
  uint64_t filed = 0;
  uint64_t alreadyHeld = 0;
  uint64_t passedOver = 0;
  uint64_t passedOverBy[static_cast<int>(PassedOverGroup::kCount)] = {};
  uint64_t failed = 0;
  uint64_t notAttempted = 0;
  FilingReason stoppedBy = FilingReason::kNone;  // what the files not attempted wait for
  uint64_t undatedWithNameDate = 0;
  uint64_t cutShort = 0;  // filed or held as they are, cut short  // passed over without a date, whose names hold a full date and time
  uint64_t keptUndated = 0;  // copied into the archive's undated area
  bool dryRun = false;  // the counts are decisions: nothing was written

  void Count(const FilingReport& report);
};

// "S seen, F filed, H already held, P passed over (A not a photo name, B no
// date), X failed", with ", N not attempted (disk full)" when the run stopped
// copying; in a dry run "F would be filed" and "X would fail". Numbers are
// grouped as the progress line's are (3,000); groups of passed-over files
// that are empty are left out.
std::string FormatCounts(const FilingTally& tally);

// "A not a photo name, B no date": the passed-over files by group, groups
// that are empty (and skip, when given) left out; "" when none is left.
std::string FormatPassedOverGroups(const FilingTally& tally, PassedOverGroup skip = PassedOverGroup::kCount);
