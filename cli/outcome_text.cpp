#include "outcome_text.h"

#include <cstdio>

const char* OutcomeToken(FilingOutcome outcome) {
  switch (outcome) {
    case FilingOutcome::kCopied: return "copied";
    case FilingOutcome::kAlreadyHeld: return "already-held";
    case FilingOutcome::kPassedOver: return "passed-over";
    case FilingOutcome::kFailed: return "failed";
  }
  return "unknown";
}

namespace {

const char* ReasonWords(FilingReason reason) {
  switch (reason) {
    case FilingReason::kNone: return "no reason given";
    case FilingReason::kNotJpegName: return "not a .jpg/.jpeg name";
    case FilingReason::kNoExifFirst: return "no EXIF segment first";
    case FilingReason::kNoCaptureDate: return "no capture date";
    case FilingReason::kDateOutOfRange: return "capture date out of range";
    case FilingReason::kNotRegularFile: return "not a regular file";
    case FilingReason::kUnreadable: return "unreadable";
    case FilingReason::kSourceChanged: return "the source changed while it was copied";
    case FilingReason::kNoFreeNumber: return "no free number left in its second";
    case FilingReason::kCopyFailed: return "copy failed";
    case FilingReason::kPathTooLong: return "path too long for this system";
  }
  return "unknown reason";
}

const char* Label(FilingOutcome outcome, bool dryRun) {
  switch (outcome) {
    case FilingOutcome::kCopied: return dryRun ? "would copy" : "copied";
    case FilingOutcome::kAlreadyHeld: return "already held";
    case FilingOutcome::kPassedOver: return "passed over";
    case FilingOutcome::kFailed: return dryRun ? "would fail" : "failed";
  }
  return "?";
}

}  // namespace

std::string ReasonText(const FilingReport& report) {
  std::string text = ReasonWords(report.reason);
  if (report.detail && report.detail[0]) text += std::string(": ") + report.detail;
  return text;
}

std::string DecisionLine(const FilingReport& report, bool dryRun) {
  char label[16];
  std::snprintf(label, sizeof label, "%-12s ", Label(report.outcome, dryRun));
  std::string line = label + std::string(report.path);
  bool inArchive = report.outcome == FilingOutcome::kCopied || report.outcome == FilingOutcome::kAlreadyHeld;
  if (inArchive) {
    if (report.archivePath && report.archivePath[0]) {
      line += report.outcome == FilingOutcome::kCopied ? " -> " : " = ";
      line += report.archivePath;
    }
  } else {
    line += ": " + ReasonText(report);
  }
  return line;
}
