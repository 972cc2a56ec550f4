/*
 * Settles which second a photo is filed under when an earlier run may have named it by another
 * clock span, and words the result for the record and the report. SecondHoldingPhoto moves the
 * camera's own time by each known span and answers the first second whose names hold the photo,
 * else the time it was given. ClockSpan turns the chosen second back into a span, which
 * NoteCorrectedName and MarkClock take, so both need the span of the second really used.
 */
#include "clock_held.h"

#include <algorithm>
#include <vector>

#include "capture_seconds.h"
#include "drop_session.h"
#include "shot_number.h"

namespace {

// True when a name of second holds the photo: this drop's names from 00
// up to the first free one, where a copy would have gone, then the
// archive's at any number of that second, by content.
bool HeldAt(DropSession& drop, const char* sourcePath, os::SourceFile& source, const char* extension,
            const CaptureTime& second) {
  for (int number = 0; number <= kLastPhotoNumber; ++number) {
    char dest[kPathBufferSize];
    if (!MakeArchiveName(second, number, extension, dest)) return false;
    switch (drop.HolderOf(dest, source, nullptr, sourcePath)) {
      case NameHolder::kNobody: {
        const std::string path(dest);
        const NumberedName like{path.substr(0, path.find_last_of(os::kSeparator)), second, number, extension};
        return drop.NumberHolding(like, sourcePath, source, number, number + 1) >= 0;
      }
      case NameHolder::kThisPhoto: return true;
      case NameHolder::kAnotherPhoto: break;
    }
  }
  return false;
}

bool InRange(const CaptureTime& t) {
  return t[CaptureField::kYear] >= kFirstCaptureYear && t[CaptureField::kYear] <= kLastCaptureYear;
}

}  // namespace

CaptureTime CameraTimeOf(const DatedSource& dated) {
  CaptureTime camera;
  ReadCaptureTime(dated.corrected ? dated.cameraDate : dated.date, &camera);
  return camera;
}

CaptureTime SecondHoldingPhoto(DropSession& drop, const char* sourcePath, os::SourceFile& source,
                               const DatedSource& dated, const CaptureTime& t) {
  // The window's rules take DateTimeOriginal as it stands, and never read
  // the record.
  if (!drop.Rules().allKinds) return t;
  std::vector<int64_t> spans = drop.RecordedCorrections();
  spans.push_back(0);
  const ClockCorrection& clock = drop.Rules().clock;
  if (clock.given) spans.push_back(clock.seconds);
  const CaptureTime camera = CameraTimeOf(dated);
  // The span that leads to t itself. A clock that wrote 10:00:00 with t at 11:00:00 gives 3600,
  // and the loop skips it, since t is the answer anyway when no other second holds the photo.
  const int64_t own = CaptureSeconds(t) - CaptureSeconds(camera);
  // unique drops only neighbours that are equal, so the sort must come first. It also fixes the
  // order of the search: where several seconds hold the photo, the lowest span wins.
  std::sort(spans.begin(), spans.end());
  spans.erase(std::unique(spans.begin(), spans.end()), spans.end());
  for (int64_t span : spans) {
    if (span == own) continue;
    const CaptureTime other = ShiftCaptureTime(camera, span);
    if (InRange(other) && HeldAt(drop, sourcePath, source, dated.extension, other)) return other;
  }
  return t;
}

int64_t ClockSpan(const DatedSource& dated, const CaptureTime& filedAt) {
  return CaptureSeconds(filedAt) - CaptureSeconds(CameraTimeOf(dated));
}

void NoteCorrectedName(DropSession& drop, const char* sourcePath, const DatedSource& dated, int64_t span) {
  if (span == 0) return;
  ClockRecordLine record;
  record.seconds = span;
  for (size_t i = 0; i < 19; ++i) record.cameraDate[i] = dated.corrected ? dated.cameraDate[i] : dated.date[i];
  // This run's camera text fits only this run's span; a span found through an earlier filing may
  // have been meant for another camera.
  record.camera = dated.corrected && span == dated.clockSeconds ? dated.clockCamera : "as filed before";
  drop.NoteCorrection(sourcePath, record);
}

void MarkClock(const DatedSource& dated, int64_t span, Decision* decision) {
  if (!IsInArchive(decision->outcome)) return;
  const std::string cameraDate(dated.corrected ? dated.cameraDate : dated.date, 19);
  std::string note;
  if (span != 0) {
    decision->clockCorrection = ClockOffsetText(span);
    note = "named by its camera's clock corrected by " + decision->clockCorrection +
           (dated.corrected && span == dated.clockSeconds ? " (" + dated.clockCamera + ")"
                                                          : " (as filed before, recorded)") +
           ": the clock wrote " + cameraDate;
  } else if (dated.corrected) {
    // Span 0 with a correction asked for: the photo was found under the uncorrected second.
    note = "held under its camera's own time " + cameraDate + ", as filed before without a correction";
  }
  if (!note.empty()) decision->detail += (decision->detail.empty() ? "" : "; ") + note;
}
