#include "archive_findings.h"

void ArchiveFindings::Tell(const std::string& path, ArchiveProblem problem, const std::string& detail,
                           media::MediaKind kind) {
  if (IsNote(problem)) {
    ++totals_.notes;
  } else if (problem != ArchiveProblem::kNone) {
    ++totals_.problems;
  }
  ArchiveFinding finding{path.c_str(), problem, detail.c_str(), kind};
  listener_(finding, context_);
}

bool IsNote(ArchiveProblem problem) {
  return problem == ArchiveProblem::kSystemEntry || problem == ArchiveProblem::kNoDateInside;
}
