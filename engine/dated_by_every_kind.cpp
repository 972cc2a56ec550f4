#include "dated_by_every_kind.h"

#include "ansi_path.h"
#include "drop_state.h"
#include "media_filing_date.h"
#include "media_kind.h"
#include "os.h"

namespace {

// The window's reasons for passing over a file that another reader may
// still date.
bool ReasonLeavesADate(FilingReason reason) {
  switch (reason) {
    case FilingReason::kNotJpegName:
    case FilingReason::kNoExifFirst:
    case FilingReason::kNoCaptureDate:
    case FilingReason::kDateOutOfRange:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool DatedByEveryKind(const FilingReport& report) {
  if (report.outcome != FilingOutcome::kPassedOver || !ReasonLeavesADate(report.reason)) return false;
  // zorvane-file takes a media name of any kind, and reads the kind its
  // bytes are: a JPEG named .png is filed as the JPEG it is.
  const media::MediaType* type = media::FindMediaType(ansi_path::Extension(report.path));
  if (type == nullptr) return false;
  os::SourceFile source;
  unsigned char start[3];
  if (!source.OpenToCompare(report.path, DropStopping) || source.ReadAt(0, start, sizeof start) != sizeof start ||
      start[0] != 0xFF || start[1] != 0xD8 || start[2] != 0xFF) {
    return false;
  }
  return ReadMediaFilingDate(report.path, *type, source, false).found;
}
