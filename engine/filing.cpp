#include "filing.h"

#include <cstddef>
#include <string>
#include <utility>

#include "ansi_path.h"
#include "archive_name.h"
#include "archive_path.h"
#include "date_folders.h"
#include "drop_session.h"
#include "drop_state.h"
#include "exif_date.h"
#include "file_start.h"
#include "filing_failure.h"
#include "filing_observer.h"
#include "filing_steps.h"
#include "media_filing_date.h"
#include "media_kind.h"
#include "os.h"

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

// The date of the open source: by the window's rules, or with allKinds by
// the reader of type, its kind.
bool ReadSourceDate(const char* sourcePath, os::SourceFile& source, const FilingRules& rules,
                    const media::MediaType* type, const media::TakeoutMatch* takeout, DatedSource* dated,
                    Decision* refusal) {
  if (!rules.allKinds) return ReadExifDateText(source, dated->date, refusal);
  const MediaFilingDate media = ReadMediaFilingDate(sourcePath, *type, source, rules.dateFromName, takeout);
  if (!media.found) {
    *refusal = PassedOver(media.reason, media.detail);
    return false;
  }
  for (size_t i = 0; i < sizeof dated->date; ++i) dated->date[i] = media.text[i];
  dated->extension = type->archiveExtension;
  dated->dateSource = media::DateSourceName(media.source);
  dated->cutShort = media.cutShort;
  return true;
}

// Tests the date, makes the date folders, takes the first name that is free
// or holds the same photo, and copies the photo there.
Decision Decide(const char* sourcePath, os::SourceFile& source, const DatedSource& dated, DropSession& drop) {
  CaptureTime t;
  Decision refusal;
  if (!TestDate(dated, &t, &refusal)) return refusal;

  char folder[kPathBufferSize];
  FilingFailure failure;
  if (!drop.PrepareDayFolder(t, folder, &failure)) return Failed(failure);

  for (int number = 0; number <= kLastPhotoNumber; ++number) {
    char dest[kPathBufferSize];
    if (!MakeArchiveName(t, number, dated.extension, dest)) return Failed(FilingReason::kCopyFailed, "the archive path is too long");
    // The first free number takes the copy, whatever later numbers hold.
    Decision decision;
    if (FileAtName(drop, sourcePath, source, dest, folder, &decision)) return decision;
  }
  return Failed(FilingReason::kNoFreeNumber, "numbers 00 to 999 of its second hold other photos");
}

// Takes the file by its name, opens it once, reads its date and files the
// photo by it; the source is closed on return.
Decision FileIntoArchive(const char* sourcePath, DropSession& drop) {
  os::SourceFile source;
  DatedSource dated;
  Decision refusal;
  if (!OpenAndDate(sourcePath, drop, source, &dated, &refusal)) return refusal;
  Decision decision = Decide(sourcePath, source, dated, drop);
  decision.kind = dated.kind;
  decision.dateSource = dated.dateSource;
  MarkCutShort(dated, &decision);
  return decision;
}

// The filing step of one photo: its decision, made and reported; then, when
// the drop's written copies make a whole batch, their publishing. False
// when the photo is not in the archive, nor on its way there, or when a
// copy failed meanwhile.
bool FileInDrop(DropSession& drop, const char* sourcePath) {
  const size_t failedBefore = drop.FailedCopies();
  const Decision decision = FileIntoArchive(sourcePath, drop);
  ReportDecision(drop, sourcePath, decision);
  if (drop.FailedCopies() != failedBefore) return false;
  return decision.outcome == FilingOutcome::kCopied || decision.outcome == FilingOutcome::kAlreadyHeld;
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

bool MayFile(os::SourceFile& source, Decision* refusal) {
  if (source.Size() >= os::kReservationSizeLimit) return true;
  char start[os::kReservationSizeLimit];
  const size_t size = static_cast<size_t>(source.Size());
  if (source.ReadAt(0, start, size) != size || !os::LooksLikeReservation(start, size)) return true;
  *refusal = PassedOver(FilingReason::kLikeReservation, "empty, all zero bytes, or a few bytes beginning .zorvane-");
  return false;
}

bool OpenSource(const char* sourcePath, os::SourceFile& source, Decision* refusal) {
  os::Error error;
  if (source.Open(sourcePath, DropStopping, &error)) return true;
  if (error.kind() == os::ErrorKind::kNotRegular) {
    *refusal = PassedOver(FilingReason::kNotRegularFile, error.reason());
  } else {
    *refusal = Failed(FilingReason::kUnreadable, error.reason());
  }
  return false;
}


bool MakeArchiveName(const CaptureTime& t, int number, const char* extension, char (&dest)[kPathBufferSize]) {
  char name[kPathBufferSize];
  return FormatArchiveName(t, number, extension, os::kSeparator, true, name, sizeof name) && MakeArchivePath(name, dest);
}


bool OpenAndDate(const char* sourcePath, DropSession& drop, os::SourceFile& source, DatedSource* dated,
                 Decision* refusal, const media::TakeoutMatch* takeout) {
  if (!MayRead(sourcePath, drop, refusal)) return false;
  const FilingRules& rules = drop.Rules();
  const media::MediaType* type = nullptr;
  if (!TakenByName(sourcePath, rules, &type, refusal)) return false;
  if (type) dated->kind = media::MediaKindName(type->kind);
  // One open of the source serves its date, its comparisons and its copy.
  if (!OpenSource(sourcePath, source, refusal) || !ReadSourceDate(sourcePath, source, rules, type, takeout, dated, refusal) ||
      !MayFile(source, refusal)) {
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

Decision CopyToFreeName(DropSession& drop, const char* sourcePath, os::SourceFile& source, const char* dest,
                        const char* folder, bool keepsNumber) {
  FilingFailure failure;
  return drop.Copy(sourcePath, source, dest, folder, &failure, keepsNumber)
             ? Decision{FilingOutcome::kCopied, FilingReason::kNone, "", dest}
             : Failed(failure, dest);
}

bool FileAtName(DropSession& drop, const char* sourcePath, os::SourceFile& source, const char* dest,
                const char* folder, Decision* decision, bool keepsNumber) {
  switch (drop.HolderOf(dest, source)) {
    // The copy is named without replacing: a name taken meanwhile fails it.
    case NameHolder::kNobody:
      *decision = CopyToFreeName(drop, sourcePath, source, dest, folder, keepsNumber);
      return true;
    case NameHolder::kThisPhoto:
      *decision = Decision{FilingOutcome::kAlreadyHeld, FilingReason::kNone, "", dest};
      return true;
    case NameHolder::kAnotherPhoto:
      break;
  }
  return false;
}

void MarkCutShort(const DatedSource& dated, Decision* decision) {
  const bool inArchive = decision->outcome == FilingOutcome::kCopied || decision->outcome == FilingOutcome::kAlreadyHeld;
  if (!dated.cutShort || !inArchive) return;
  decision->warning = "cut short";
  decision->detail = "cut short: no end-of-image marker where its data ends; filed as it is";
}

void ReportDecision(DropSession& drop, const char* sourcePath, const Decision& decision, const char* companionOf) {
  FilingReport report{sourcePath, decision.outcome, decision.reason, decision.detail.c_str(),
                      decision.archivePath.c_str(), decision.kind, decision.dateSource};
  report.warning = decision.warning;
  report.companionOf = companionOf;
  drop.Report(report);
  if (drop.BatchIsFull()) drop.PublishBatch();
}

bool MakeDateFolders(int year, int month, int day) {
  CaptureTime t{{year, month, day, 0, 0, 0}};
  FilingFailure failure;
  return MakeDateFoldersOf(t, true, &failure);
}

bool FilePhoto(const char* sourcePath) {
  DropSession* drop = ScopedDrop::OpenOnThisThread();
  return drop ? FileInDrop(*drop, sourcePath) : FilePhoto(sourcePath, DropSettings());
}

bool FilePhoto(const char* sourcePath, const DropSettings& settings) {
  ScopedDrop own(settings);
  const bool filed = FileInDrop(own.Session(), sourcePath);
  return own.End() && filed;
}
