/*
 * Sorts each finding into notes or problems and passes it on at once; kNone counts as neither.
 */
#include "archive_findings.h"

void ArchiveFindings::Tell(const std::string& path, ArchiveProblem problem, const std::string& detail,
                           media::MediaKind kind) {
  // Only these two faults can turn into notes, so a caller comparing the problem count before and
  // after sees no new problem.
  const bool asFiled = asFiled_ && (problem == ArchiveProblem::kCutShort || problem == ArchiveProblem::kMalformed);
  if (asFiled) ++asFiledFaults_;
  if (IsNote(problem) || asFiled) {
    ++totals_.notes;
  } else if (problem != ArchiveProblem::kNone) {
    ++totals_.problems;
  }
  // Both pointers borrow from the caller's strings, so a listener must copy what it keeps.
  ArchiveFinding finding{path.c_str(), problem, detail.c_str(), kind, asFiled};
  listener_(finding, context_);
}

bool IsNote(ArchiveProblem problem) {
  return problem == ArchiveProblem::kSystemEntry || problem == ArchiveProblem::kNoDateInside ||
         problem == ArchiveProblem::kEditedSinceFiled || problem == ArchiveProblem::kClockCorrected ||
         problem == ArchiveProblem::kCheckTimesNotKept;
}
