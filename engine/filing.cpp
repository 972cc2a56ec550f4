#include "filing.h"

#include <string>
#include <utility>

#include "clock_held.h"
#include "drop_session.h"
#include "filing_failure.h"
#include "filing_observer.h"
#include "filing_steps.h"
#include "os.h"

namespace {

// Tests the date, makes the date folders, takes the first name that is free
// or holds the same photo, and copies the photo there; *filedAt the second
// it is filed under, which may be another where the archive holds it
// already (clock_held.h).
Decision Decide(const char* sourcePath, os::SourceFile& source, const DatedSource& dated, DropSession& drop,
                CaptureTime* filedAt) {
  Decision refusal;
  if (!TestDate(dated, filedAt, &refusal)) return refusal;
  *filedAt = SecondHoldingPhoto(drop, sourcePath, source, dated, *filedAt);
  const CaptureTime& t = *filedAt;
  NoteCorrectedName(drop, sourcePath, dated, ClockSpan(dated, t));

  char folder[kPathBufferSize];
  FilingFailure failure;
  if (!drop.PrepareDayFolder(t, folder, &failure)) return Failed(failure);

  // A photo of no shot is a shot of one: the first number free or holding
  // it takes it, whatever later numbers hold.
  const ShotNumber choice = ChooseShotNumber(drop, t, {ShotName{dated.extension, sourcePath, &source, true}});
  switch (choice.found) {
    case ShotNumber::Found::kPathTooLong: return Failed(FilingReason::kCopyFailed, "the archive path is too long");
    case ShotNumber::Found::kNoneFree:
      return Failed(FilingReason::kNoFreeNumber, "numbers 00 to 999 of its second hold other photos");
    case ShotNumber::Found::kNumber: break;
  }
  return FileMainAt(drop, sourcePath, source, NumberedName{folder, t, choice.number, dated.extension}, choice, false);
}

// Takes the file by its name, opens it once, reads its date and files the
// photo by it; the source is closed on return.
Decision FileIntoArchive(const char* sourcePath, DropSession& drop) {
  os::SourceFile source;
  DatedSource dated;
  Decision refusal;
  if (!OpenAndDate(sourcePath, drop, source, &dated, &refusal)) return refusal;
  CaptureTime filedAt{};
  Decision decision = Decide(sourcePath, source, dated, drop, &filedAt);
  if (decision.outcome != FilingOutcome::kPassedOver) MarkClock(dated, ClockSpan(dated, filedAt), &decision);
  decision.kind = dated.kind;
  decision.dateSource = dated.dateSource;
  MarkCutShort(dated, &decision);
  MarkNote(dated, &decision);
  return decision;
}

}  // namespace

bool FileOnItsOwn(DropSession& drop, const char* sourcePath) {
  const size_t failedBefore = drop.FailedCopies();
  const Decision decision = FileIntoArchive(sourcePath, drop);
  ReportDecision(drop, sourcePath, decision);
  if (drop.FailedCopies() != failedBefore) return false;
  return IsInArchive(decision.outcome);
}

bool FilePhoto(const char* sourcePath) {
  DropSession* drop = ScopedDrop::OpenOnThisThread();
  if (drop) return FileOnItsOwn(*drop, sourcePath);
  ScopedDrop own{DropSettings()};
  const bool filed = FileOnItsOwn(own.Session(), sourcePath);
  return own.End() && filed;
}
