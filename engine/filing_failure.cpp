/*
 * Kinds without a reason of their own here, new ones included, become kCopyFailed, so the report's
 * detail must tell them apart.
 */
#include "filing_failure.h"

FilingReason ArchiveFailureReason(os::ErrorKind kind) {
  switch (kind) {
    case os::ErrorKind::kDiskFull: return FilingReason::kDiskFull;
    case os::ErrorKind::kReadOnly: return FilingReason::kArchiveReadOnly;
    case os::ErrorKind::kSourceChanged: return FilingReason::kSourceChanged;
    default: return FilingReason::kCopyFailed;
  }
}
