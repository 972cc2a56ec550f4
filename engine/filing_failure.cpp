#include "filing_failure.h"

FilingReason ArchiveFailureReason(os::ErrorKind kind) {
  switch (kind) {
    case os::ErrorKind::kDiskFull: return FilingReason::kDiskFull;
    case os::ErrorKind::kReadOnly: return FilingReason::kArchiveReadOnly;
    default: return FilingReason::kCopyFailed;
  }
}

std::string LastErrorText() {
  char message[256];
  os::DescribeLastError(message, sizeof message);
  return message;
}
