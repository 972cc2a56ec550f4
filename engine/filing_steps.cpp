#include "filing_steps.h"

#include <cstddef>
#include <string>
#include <utility>

#include "ansi_path.h"
#include "archive_name.h"
#include "camera_identity.h"
#include "clock_correction.h"
#include "drop_session.h"
#include "exif_date.h"
#include "file_start.h"
#include "filing_failure.h"
#include "filing_observer.h"
#include "media_filing_date.h"
#include "movie_zone.h"
#include "media_kind.h"
#include "os.h"
#include "undated_area.h"
#include "source_media.h"

Decision PassedOver(FilingReason reason, std::string detail) {
  return Decision{FilingOutcome::kPassedOver, reason, std::move(detail), std::string()};
}

Decision Failed(FilingReason reason, std::string detail, std::string archivePath) {
  return Decision{FilingOutcome::kFailed, reason, std::move(detail), std::move(archivePath)};
}

Decision Failed(FilingFailure failure, std::string archivePath) {
  return Failed(failure.reason, std::move(failure.detail), std::move(archivePath));
}

namespace {

// What a name of no kind the rules take says, in words.
std::string NamedWhat(const char* sourcePath) {
  const char* extension = ansi_path::Extension(sourcePath);
  return extension[0] ? std::string("named ") + extension : "a name without an extension";
}

// Whether the drop's rules take the file at sourcePath, by its name alone:
// the window's take the JPEG names CExifDate reads; with allKinds, every
// media kind's name, whose type goes into type.
bool TakenByName(const char* sourcePath, const FilingRules& rules, const media::MediaType** type,
                 Decision* refusal) {
  if (!rules.allKinds) {
    if (IsJpegName(sourcePath)) return true;
    *refusal = PassedOver(FilingReason::kNotJpegName, NamedWhat(sourcePath));
    return false;
  }
  *type = media::FindMediaType(ansi_path::Extension(sourcePath));
  if (*type) return true;
  *refusal = PassedOver(FilingReason::kNotMediaName, NamedWhat(sourcePath));
  return false;
}

// The capture date text of the open source by the window's rules: an EXIF
// segment first, DateTimeOriginal; without one, the file is passed over.
bool ReadExifDateText(os::SourceFile& source, char (&date)[20], Decision* refusal) {
  const CExifDate exif(source);
  if (exif.m_bFound) {
    for (size_t i = 0; i + 1 < sizeof date && exif.m_szDate[i] != '\0'; ++i) date[i] = exif.m_szDate[i];
    return true;
  }
  if (exif.status_ == ExifReadStatus::kNoExifFirst) {
    *refusal = PassedOver(FilingReason::kNoExifFirst, DescribeFileStart(source));
  } else {
    *refusal = PassedOver(FilingReason::kNoCaptureDate, "an EXIF record without DateTimeOriginal");
  }
  return false;
}

// Moves the date of a file of the correction's camera, read by its clock,
// by the correction. False, with the refusal, when the moved date is out of
// the archive's range.
bool CorrectClock(const ClockCorrection& clock, const MediaFilingDate& media, os::SourceFile& source,
                  DatedSource* dated, Decision* refusal) {
  if (!clock.given || !IsCameraClockDate(media.source)) return true;
  SourceMedia bytes(source);
  if (!clock.IsFor(media::ReadCameraIdentity(media.type->kind, bytes))) return true;
  char moved[20];
  if (!ShiftDateText(dated->date, clock.seconds, moved)) {
    *refusal = PassedOver(FilingReason::kDateOutOfRange, std::string(dated->date) + " corrected by " +
                                                             ClockOffsetText(clock.seconds) + " is out of range");
    return false;
  }
  for (size_t i = 0; i < sizeof moved; ++i) dated->cameraDate[i] = dated->date[i];
  for (size_t i = 0; i < sizeof moved; ++i) dated->date[i] = moved[i];
  dated->corrected = true;
  dated->clockSeconds = clock.seconds;
  dated->clockCamera = clock.CameraText();
  return true;
}

// The date of the open source: by the window's rules, or with allKinds by
// the reader of type, its kind.
bool ReadSourceDate(const char* sourcePath, os::SourceFile& source, const FilingRules& rules,
                    const media::MediaType* type, const media::TakeoutMatch* takeout, FolderPhotoZones* photos,
                    DatedSource* dated, Decision* refusal) {
  if (!rules.allKinds) return ReadExifDateText(source, dated->date, refusal);
  ZoneSources zones;
  zones.photos = photos;
  zones.userZone = rules.zone;
  const MediaFilingDate media = ReadMediaFilingDate(sourcePath, *type, source, rules.dateFromName, takeout,
                                                    rules.dateFromFileTimes, &zones);
  if (!media.found) {
    *refusal = PassedOver(media.reason, media.detail);
    return false;
  }
  for (size_t i = 0; i < sizeof dated->date; ++i) dated->date[i] = media.text[i];
  dated->extension = media.type->archiveExtension;
  dated->kind = media::MediaKindName(media.type->kind);
  dated->dateSource = media::DateSourceName(media.source);
  dated->cutShort = media.cutShort;
  dated->note = media.note;
  dated->zone = ZoneWords(media.zone);
  return CorrectClock(rules.clock, media, source, dated, refusal);
}

}  // namespace

bool MayRead(const char* sourcePath, DropSession& drop, Decision* refusal) {
  // Once the archive has refused a copy for good (full, read-only), a drop
  // that stops on it leaves every later file alone.
  if (drop.CopiesStoppedBy() != FilingReason::kNone) {
    *refusal = Decision{FilingOutcome::kNotAttempted, drop.CopiesStoppedBy(),
                        "no copy tried after the archive refused one", ""};
    return false;
  }
  // Nothing is read from a path cut short.
  if (!os::PathFits(sourcePath)) {
    *refusal = Failed(FilingReason::kPathTooLong, "");
    return false;
  }
  return true;
}

bool OpenSource(const char* sourcePath, const DropSession& drop, os::SourceFile& source, Decision* refusal) {
  os::Error error;
  if (source.Open(sourcePath, drop.Stop(), &error)) return true;
  if (error.kind() == os::ErrorKind::kNotRegular) {
    *refusal = PassedOver(FilingReason::kNotRegularFile, error.reason());
  } else {
    *refusal = Failed(FilingReason::kUnreadable, error.reason());
  }
  return false;
}

bool MayFile(os::SourceFile& source, Decision* refusal) {
  if (source.Size() >= os::kReservationSizeLimit) return true;
  char start[os::kReservationSizeLimit];
  const size_t size = static_cast<size_t>(source.Size());
  if (source.ReadAt(0, start, size) != size || !os::LooksLikeReservation(start, size)) return true;
  *refusal = PassedOver(FilingReason::kLikeReservation, "empty, all zero bytes, or a few bytes beginning .zorvane-");
  return false;
}

bool OpenAndDate(const char* sourcePath, DropSession& drop, os::SourceFile& source, DatedSource* dated,
                 Decision* refusal, const media::TakeoutMatch* takeout, FolderPhotoZones* photos) {
  if (!MayRead(sourcePath, drop, refusal)) return false;
  const FilingRules& rules = drop.Rules();
  const media::MediaType* type = nullptr;
  if (!TakenByName(sourcePath, rules, &type, refusal)) return false;
  if (type) dated->kind = media::MediaKindName(type->kind);
  // One open of the source serves its date, its comparisons and its copy.
  if (!OpenSource(sourcePath, drop, source, refusal) ||
      !ReadSourceDate(sourcePath, source, rules, type, takeout, photos, dated, refusal) || !MayFile(source, refusal)) {
    refusal->kind = dated->kind;
    return false;
  }
  return true;
}

bool TestDate(const DatedSource& dated, CaptureTime* t, Decision* refusal) {
  CaptureField wrong = ReadCaptureTime(dated.date, t);
  if (wrong == CaptureField::kNone) return true;
  *refusal = PassedOver(FilingReason::kDateOutOfRange, DescribeBadField(dated.date, *t, wrong));
  refusal->kind = dated.kind;
  return false;
}

Decision CopyToFreeName(DropSession& drop, const char* sourcePath, os::SourceFile& source, const NumberedName& name,
                        const char* dest, bool keepsNumber) {
  FilingFailure failure;
  Decision copied{FilingOutcome::kCopied, FilingReason::kNone, "", dest};
  return drop.Copy(sourcePath, source, name, dest, keepsNumber, &copied.copy, &failure) ? copied : Failed(failure, dest);
}

bool FileAtName(DropSession& drop, const char* sourcePath, os::SourceFile& source, const NumberedName& name,
                const char* dest, Decision* decision, bool keepsNumber) {
  CopyTicket heldBy;
  switch (drop.HolderOf(dest, source, &heldBy, sourcePath)) {
    // The copy is named without replacing: a name taken meanwhile fails it.
    case NameHolder::kNobody:
      *decision = CopyToFreeName(drop, sourcePath, source, name, dest, keepsNumber);
      return true;
    case NameHolder::kThisPhoto:
      *decision = Decision{FilingOutcome::kAlreadyHeld, FilingReason::kNone, "", dest};
      decision->copy = heldBy;
      return true;
    case NameHolder::kAnotherPhoto:
      break;
  }
  return false;
}

Decision FileMainAt(DropSession& drop, const char* sourcePath, os::SourceFile& source, const NumberedName& name,
                    const ShotNumber& choice, bool keepsNumber) {
  char dest[kPathBufferSize];
  if (!name.ArchivePath(dest)) return Failed(FilingReason::kCopyFailed, "the archive path is too long");
  if (choice.mainHeld) {
    Decision held{FilingOutcome::kAlreadyHeld, FilingReason::kNone, "", dest};
    held.copy = choice.mainHeldBy;
    return held;
  }
  // The name was found free just now, and nothing of this drop has taken a
  // name since; a name taken meanwhile by another run fails the copy's
  // naming, which never replaces.
  if (name.number == choice.mainFreeAt) return CopyToFreeName(drop, sourcePath, source, name, dest, keepsNumber);
  Decision decision;
  if (FileAtName(drop, sourcePath, source, name, dest, &decision, keepsNumber)) return decision;
  return Failed(FilingReason::kCopyFailed, "another file took the archive name meanwhile", dest);
}

void MarkCutShort(const DatedSource& dated, Decision* decision) {
  if (!dated.cutShort || !IsInArchive(decision->outcome)) return;
  decision->warning = "cut short";
  decision->detail = "cut short: no end-of-image marker where its data ends; filed as it is";
}

void MarkNote(const DatedSource& dated, Decision* decision) {
  if (!IsInArchive(decision->outcome)) return;
  decision->zone = dated.zone;
  if (dated.note.empty()) return;
  decision->detail += (decision->detail.empty() ? "" : "; ") + dated.note;
}

void ReportDecision(DropSession& drop, const char* sourcePath, Decision decision, const char* companionOf) {
  const FilingRules& rules = drop.Rules();
  if ((rules.keepUndated || rules.undatedHeld) && TakenIntoUndated(decision, sourcePath, companionOf, drop)) {
    decision = KeepUndated(drop, sourcePath, decision);
  }
  decision.path = sourcePath;
  decision.companionOf = companionOf;
  drop.Report(std::move(decision));
  if (drop.BatchIsFull()) drop.FlushAndNameBatch();
}
