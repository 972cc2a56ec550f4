// Why a filing step failed, taken where the call failed and carried with
// its result to the report.
#pragma once

#include <string>

#include "filing_observer.h"
#include "os.h"

struct FilingFailure {
  FilingReason reason = FilingReason::kNone;
  std::string detail;
};

// The reason for a write into the archive that failed with an error of kind.
FilingReason ArchiveFailureReason(os::ErrorKind kind);
