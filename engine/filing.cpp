#include "filing.h"

#include <cstddef>
#include <string>
#include <utility>

#include "ansi_path.h"
#include "archive_name.h"
#include "archive_path.h"
#include "date_folders.h"
#include "exif_date.h"
#include "file_start.h"
#include "filing_failure.h"
#include "filing_observer.h"
#include "media_filing_date.h"
#include "os.h"

namespace {

// The outcome of one filing, with what its report says.
struct Decision {
  FilingOutcome outcome;
  FilingReason reason = FilingReason::kNone;
  std::string detail;
  std::string archivePath;
  const char* kind = "";        // static strings, for the report
  const char* dateSource = "";
};

Decision PassedOver(FilingReason reason, std::string detail = std::string()) {
  return Decision{FilingOutcome::kPassedOver, reason, std::move(detail), std::string()};
}

Decision Failed(FilingReason reason, std::string detail, std::string archivePath = std::string()) {
  return Decision{FilingOutcome::kFailed, reason, std::move(detail), std::move(archivePath)};
}

Decision Failed(FilingFailure failure, std::string archivePath = std::string()) {
  return Failed(failure.reason, std::move(failure.detail), std::move(archivePath));
}

FilingReason ReasonFor(ExifReadStatus status) {
  switch (status) {
    case ExifReadStatus::kNotJpegName: return FilingReason::kNotJpegName;
    case ExifReadStatus::kNotRegularFile: return FilingReason::kNotRegularFile;
    case ExifReadStatus::kUnreadable: return FilingReason::kUnreadable;
    case ExifReadStatus::kNoExifFirst: return FilingReason::kNoExifFirst;
    default: return FilingReason::kNoCaptureDate;
  }
}

// What a file passed over for reason turned out to be, in words.
std::string WhatWasFound(const char* sourcePath, os::SourceFile& source, const CExifDate& exif, FilingReason reason) {
  switch (reason) {
    case FilingReason::kNotRegularFile: return exif.error_;
    case FilingReason::kNotJpegName: {
      const char* extension = ansi_path::Extension(sourcePath);
      return extension[0] ? std::string("named ") + extension : "a name without an extension";
    }
    case FilingReason::kNoExifFirst: return DescribeFileStart(source);
    case FilingReason::kNoCaptureDate: return "an EXIF record without DateTimeOriginal";
    default: return "";
  }
}

// The capture date text of sourcePath into date, or why there is none: a
// file that can't be opened has failed, one read without a date is passed
// over.
bool ReadDateText(const char* sourcePath, os::SourceFile& source, char (&date)[20], Decision* refusal) {
  const CExifDate exif(sourcePath, source);
  if (exif.m_bFound) {
    for (size_t i = 0; i + 1 < sizeof date && exif.m_szDate[i] != '\0'; ++i) date[i] = exif.m_szDate[i];
    return true;
  }
  if (exif.status_ == ExifReadStatus::kUnreadable) {
    *refusal = Failed(FilingReason::kUnreadable, exif.error_);
  } else {
    FilingReason reason = ReasonFor(exif.status_);
    *refusal = PassedOver(reason, WhatWasFound(sourcePath, source, exif, reason));
  }
  return false;
}

// The archive's name for number within the second of t.
bool MakeArchiveName(const CaptureTime& t, int number, const char* extension, char (&dest)[kPathBufferSize]) {
  char name[kPathBufferSize];
  return FormatArchiveName(t, number, extension, os::kSeparator, true, name, sizeof name) && MakeArchivePath(name, dest);
}

// What the filing of every kind needs of a file before its date is tested:
// the date text, the archive extension, and what the report says of both.
struct DatedSource {
  char date[20] = {};
  const char* extension = kJpegArchiveExtension;
  const char* kind = "";
  const char* dateSource = "";
};

// The window's rules (JPEG names, EXIF first, DateTimeOriginal), or with
// rules.allKinds every media kind by its own reader.
bool ReadSourceDate(const char* sourcePath, os::SourceFile& source, const FilingRules& rules, DatedSource* dated,
                    Decision* refusal) {
  if (!rules.allKinds) return ReadDateText(sourcePath, source, dated->date, refusal);
  const MediaFilingDate media = ReadMediaFilingDate(sourcePath, source, rules.dateFromName);
  if (media.type) dated->kind = media::MediaKindName(media.type->kind);
  if (!media.found) {
    *refusal = Decision{media.outcome, media.reason, media.detail, ""};
    refusal->kind = dated->kind;
    return false;
  }
  for (size_t i = 0; i < sizeof dated->date; ++i) dated->date[i] = media.text[i];
  dated->extension = media.type->archiveExtension;
  dated->dateSource = media::DateSourceName(media.source);
  return true;
}

Decision Decide(const char* sourcePath, os::SourceFile& source, const DatedSource& dated, DropSession& drop);

// Reads the date and files the photo by it.
Decision FileIntoArchive(const char* sourcePath, DropSession& drop) {
  // Once the archive has refused a copy for good (full, read-only), a drop
  // that stops on it leaves every later file alone.
  if (drop.CopiesStoppedBy() != FilingReason::kNone) {
    return Decision{FilingOutcome::kNotAttempted, drop.CopiesStoppedBy(),
                    "no copy tried after the archive refused one", ""};
  }
  // Nothing is read from a path cut short.
  if (!os::PathFits(sourcePath)) return Failed(FilingReason::kPathTooLong, "");
  // One open of the source serves its date, its comparisons and its copy.
  os::SourceFile source;
  DatedSource dated;
  Decision refusal;
  if (!ReadSourceDate(sourcePath, source, drop.Rules(), &dated, &refusal)) return refusal;
  Decision decision = Decide(sourcePath, source, dated, drop);
  decision.kind = dated.kind;
  decision.dateSource = dated.dateSource;
  return decision;
}

// Tests the date, makes the date folders, takes the first name that is free
// or holds the same photo, and copies the photo there.
Decision Decide(const char* sourcePath, os::SourceFile& source, const DatedSource& dated, DropSession& drop) {
  CaptureTime t;
  CaptureField wrong = ReadCaptureTime(dated.date, &t);
  if (wrong != CaptureField::kNone) {
    return PassedOver(FilingReason::kDateOutOfRange, DescribeBadField(dated.date, t, wrong));
  }

  char folder[kPathBufferSize];
  FilingFailure failure;
  if (!drop.PrepareDayFolder(t, folder, &failure)) return Failed(failure);

  for (int number = 0; number <= kLastPhotoNumber; ++number) {
    char dest[kPathBufferSize];
    if (!MakeArchiveName(t, number, dated.extension, dest)) return Failed(FilingReason::kCopyFailed, "the archive path is too long");
    switch (drop.HolderOf(dest, source)) {
      // The first free number takes the copy, whatever later numbers hold.
      // The copy is named without replacing: a name taken meanwhile fails it.
      case NameHolder::kNobody:
        if (!drop.Copy(sourcePath, source, dest, folder, &failure)) return Failed(failure, dest);
        return Decision{FilingOutcome::kCopied, FilingReason::kNone, "", dest};
      case NameHolder::kThisPhoto:
        return Decision{FilingOutcome::kAlreadyHeld, FilingReason::kNone, "", dest};
      case NameHolder::kAnotherPhoto:
        break;
    }
  }
  return Failed(FilingReason::kNoFreeNumber, "numbers 00 to 999 of its second hold other photos");
}

}  // namespace

bool MakeDateFolders(int year, int month, int day) {
  CaptureTime t{{year, month, day, 0, 0, 0}};
  FilingFailure failure;
  return MakeDateFoldersOf(t, true, &failure);
}

bool FilePhoto(const char* sourcePath) {
  DropSession& drop = DropSession::Current();
  drop.Begin();
  const size_t failedBefore = drop.FailedCopies();
  const Decision decision = FileIntoArchive(sourcePath, drop);
  drop.Report(FilingReport{sourcePath, decision.outcome, decision.reason, decision.detail.c_str(),
                           decision.archivePath.c_str(), decision.kind, decision.dateSource});
  drop.End();
  if (drop.FailedCopies() != failedBefore) return false;
  return decision.outcome == FilingOutcome::kCopied || decision.outcome == FilingOutcome::kAlreadyHeld;
}
