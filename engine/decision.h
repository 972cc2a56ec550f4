// What became of one file, owned by the filing until it is reported: the
// one value a file's filing makes, that a drop holds back behind a copy not
// yet on disk, and that the observer is shown (as a FilingReport) once.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "filing_failure.h"
#include "filing_observer.h"

// Which copy of its drop a decision waits for: 0 for none.
using CopyTicket = uint64_t;

struct Decision {
  Decision() = default;
  Decision(FilingOutcome outcome, FilingReason reason, std::string detail, std::string archivePath)
      : outcome(outcome), reason(reason), detail(std::move(detail)), archivePath(std::move(archivePath)) {}

  FilingOutcome outcome = FilingOutcome::kFailed;
  FilingReason reason = FilingReason::kNone;
  std::string detail;
  std::string archivePath;
  const char* kind = "";        // static strings, for the report
  const char* dateSource = "";
  const char* warning = "";  // "cut short", or ""
  std::string zone;          // the zone its name was made with (DatedSource::zone), or ""
  std::string path;          // the file's path as the walker handed it over
  std::string companionOf;   // a shot's file other than its main one: the main file's path
  // The copy of this drop the decision holds only once it is on disk: the
  // file's own copy, or the one found holding the same bytes.
  CopyTicket copy = 0;
  // The span a clock correction moved the name's time by ("+01:00"), or "".
  std::string clockCorrection;

  // The observer's view of it, valid while the decision lives.
  FilingReport View() const {
    return FilingReport{path.c_str(),      outcome, reason, detail.c_str(), archivePath.c_str(), kind, dateSource,
                        companionOf.c_str(), warning,     zone.c_str(), clockCorrection.c_str()};
  }
};

Decision PassedOver(FilingReason reason, std::string detail = std::string());
Decision Failed(FilingReason reason, std::string detail, std::string archivePath = std::string());
Decision Failed(FilingFailure failure, std::string archivePath = std::string());
