/*
 * Builds the text for a file's outcome. DecisionLine starts with a padded label and the source
 * path, then adds the archive path and dating details or, for a file not in the archive, what
 * ReasonText gives. Paths and the reason's detail pass through VisibleText; kind, date source,
 * zone and clock correction go in unchanged.
 */
#include "outcome_text.h"

#include <cstdio>

#include "visible_text.h"

const char* OutcomeToken(FilingOutcome outcome) {
  switch (outcome) {
    case FilingOutcome::kCopied: return "copied";
    case FilingOutcome::kAlreadyHeld: return "already-held";
    case FilingOutcome::kPassedOver: return "passed-over";
    case FilingOutcome::kFailed: return "failed";
    case FilingOutcome::kNotAttempted: return "not-attempted";
  }
  return "unknown";
}

namespace {

const char* Label(FilingOutcome outcome, bool dryRun) {
  switch (outcome) {
    case FilingOutcome::kCopied: return dryRun ? "would copy" : "copied";
    case FilingOutcome::kAlreadyHeld: return "already held";
    case FilingOutcome::kPassedOver: return "passed over";
    case FilingOutcome::kFailed: return dryRun ? "would fail" : "failed";
    case FilingOutcome::kNotAttempted: return "not attempted";
  }
  return "?";
}

}  // namespace

std::string ReasonText(const FilingReport& report) {
  std::string text = FilingReasonText(report.reason);
  if (report.detail && report.detail[0]) text += ": " + VisibleText(report.detail);
  return text;
}

std::string DecisionLine(const FilingReport& report, bool dryRun) {
  char label[16];
  // The longest label, "not attempted", has 13 characters: with the blank and the terminator it
  // takes 15 of the 16 bytes, and its path starts one column later than the others.
  std::snprintf(label, sizeof label, "%-12s ", Label(report.outcome, dryRun));
  std::string line = label + VisibleText(report.path);
  if (IsInArchive(report.outcome)) {
    if (report.archivePath && report.archivePath[0]) {
      line += report.outcome == FilingOutcome::kCopied ? " -> " : " = ";
      line += VisibleText(report.archivePath);
    }
    // Zone and clock correction show only beside a date source. Unlike them, kind is read without
    // a null test, so it must be at least an empty string.
    if (report.dateSource && report.dateSource[0]) {
      // A file of no kind filed, kept undated, has its date source alone;
      // a name made by a corrected clock says by how much.
      line += std::string(" (") + report.kind + (report.kind[0] ? ", " : "") + report.dateSource;
      if (report.zone && report.zone[0]) line += std::string("; ") + report.zone;
      if (report.clockCorrection && report.clockCorrection[0]) line += std::string(", clock ") + report.clockCorrection;
      line += ")";
    } else if (report.companionOf && report.companionOf[0]) {
      line += std::string(" (") + report.kind + ")";
    }
  } else {
    line += ": " + ReasonText(report);
  }
  return line;
}
