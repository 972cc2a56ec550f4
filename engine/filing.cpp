#include "filing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "ansi_path.h"
#include "archive_name.h"
#include "archive_path.h"
#include "drop_session.h"
#include "exif_date.h"
#include "file_compare.h"
#include "file_start.h"
#include "filing_observer.h"
#include "os.h"

namespace {

FilingReason ReasonFor(ExifReadStatus status) {
  switch (status) {
    case EXIF_NOT_JPEG_NAME: return FilingReason::kNotJpegName;
    case EXIF_NOT_REGULAR_FILE: return FilingReason::kNotRegularFile;
    case EXIF_UNREADABLE: return FilingReason::kUnreadable;
    case EXIF_NO_EXIF_FIRST: return FilingReason::kNoExifFirst;
    default: return FilingReason::kNoCaptureDate;
  }
}

// The outcome of one filing, with what its report says.
struct Decision {
  FilingOutcome outcome;
  FilingReason reason = FilingReason::kNone;
  std::string detail;
  std::string archivePath;
  bool reported = false;  // a written copy reports itself once on disk
  bool heldByPending = false;  // the photo is held by a copy not yet on disk
};

Decision PassedOver(FilingReason reason, std::string detail = std::string()) {
  return Decision{FilingOutcome::kPassedOver, reason, std::move(detail), std::string()};
}

Decision Failed(FilingReason reason, std::string detail, std::string archivePath = std::string()) {
  return Decision{FilingOutcome::kFailed, reason, std::move(detail), std::move(archivePath)};
}

std::string LastError() {
  char message[256];
  os::DescribeLastError(message, sizeof message);
  return message;
}

// What a file passed over for reason turned out to be, in words.
std::string WhatWasFound(const char* sourcePath, FilingReason reason) {
  switch (reason) {
    case FilingReason::kNotJpegName: {
      const char* extension = ansi_path::Extension(sourcePath);
      return extension[0] ? std::string("named ") + extension : "a name without an extension";
    }
    case FilingReason::kNoExifFirst: return DescribeFileStart(sourcePath);
    case FilingReason::kNoCaptureDate: return "an EXIF record without DateTimeOriginal";
    default: return "";
  }
}

// The capture date text of sourcePath into date, or why there is none: a
// file that can't be opened has failed, one read without a date is passed
// over.
bool ReadDateText(const char* sourcePath, char (&date)[20], Decision* refusal) {
  CExifDate* exif = new (std::nothrow) CExifDate(sourcePath);
  if (!exif) {
    *refusal = Failed(FilingReason::kUnreadable, "out of memory");
    return false;
  }
  bool found = exif->m_bFound;
  if (found) {
    for (size_t i = 0; i + 1 < sizeof date && exif->m_szDate[i] != '\0'; ++i) date[i] = exif->m_szDate[i];
  } else if (exif->m_nStatus == EXIF_UNREADABLE) {
    *refusal = Failed(FilingReason::kUnreadable, LastError());
  } else {
    FilingReason reason = ReasonFor(exif->m_nStatus);
    *refusal = PassedOver(reason, WhatWasFound(sourcePath, reason));
  }
  delete exif;
  return found;
}

// The archive path of the year (levels 1), month (2) or day (3) folder.
bool MakeDateFolderPath(int year, int month, int day, int levels, char (&path)[PATH_BUFFER_SIZE]) {
  const char sep = os::kSeparator;
  char below[PATH_BUFFER_SIZE];
  if (levels == 1) {
    std::snprintf(below, sizeof below, "%04d", year);
  } else if (levels == 2) {
    std::snprintf(below, sizeof below, "%04d%c%02d", year, sep, month);
  } else {
    std::snprintf(below, sizeof below, "%04d%c%02d%c%02d", year, sep, month, sep, day);
  }
  return MakeArchivePath(below, path);
}

// The archive's name for number within the second of t.
bool MakeArchiveName(const CaptureTime& t, int number, char (&dest)[PATH_BUFFER_SIZE]) {
  char name[PATH_BUFFER_SIZE];
  return FormatArchiveName(t, number, os::kSeparator, true, name, sizeof name) && MakeArchivePath(name, dest);
}

// Makes the year, month and day folders of t, one level at a time. False
// at the first that does not stand afterwards, with the failure that says
// why in *refusal. Without make (a dry run) nothing is made: true when
// nothing but folders stands in the way, so that a real run could.
bool MakeDateFoldersOf(const CaptureTime& t, bool make, Decision* refusal) {
  using F = CaptureField;
  for (int levels = 1; levels <= 3; ++levels) {
    char path[PATH_BUFFER_SIZE];
    if (!MakeDateFolderPath(t[F::kYear], t[F::kMonth], t[F::kDay], levels, path)) {
      *refusal = Failed(FilingReason::kCopyFailed, "the archive path is too long");
      return false;
    }
    if (os::IsFolder(path)) continue;
    if (os::PathExists(path)) {
      *refusal = Failed(FilingReason::kCopyFailed, std::string("a file stands where the date folder belongs: ") + path);
      return false;
    }
    if (!make) return true;
    if (os::CreateFolder(path)) continue;
    // The error is taken before the test below overwrites it: another
    // program may have made the folder meanwhile.
    FilingReason reason = drop_session::ArchiveFailureReason(os::LastErrorKind());
    std::string why = std::string("cannot make the folder ") + path + ": " + LastError();
    if (!os::IsFolder(path)) {
      *refusal = Failed(reason, why);
      return false;
    }
  }
  return true;
}

// Writes the copy under a temporary name; it is published and reported by
// the drop once it is on disk. A dry run writes nothing.
Decision CopyInto(const char* sourcePath, const char* dest, const char* folder) {
  if (drop_session::DryRun()) return Decision{FilingOutcome::kCopied, FilingReason::kNone, "", dest};
  std::unique_ptr<os::CopyJob> job(new (std::nothrow) os::CopyJob);
  if (!job) return Failed(FilingReason::kCopyFailed, "out of memory", dest);
  switch (job->Write(sourcePath, folder)) {
    case os::CopyResult::kCopied: {
      FilingReport report{sourcePath, FilingOutcome::kCopied, FilingReason::kNone, "", dest};
      drop_session::Plan(dest, sourcePath, std::move(job), report);
      Decision copied{FilingOutcome::kCopied, FilingReason::kNone, "", dest};
      copied.reported = true;
      return copied;
    }
    case os::CopyResult::kSourceChanged:
      return Failed(FilingReason::kSourceChanged, job->Error(), dest);
    default:
      return Failed(drop_session::ArchiveFailureReason(job->ErrorKindOf()), job->Error(), dest);
  }
}

Decision FileIntoArchive(const char* sourcePath) {
  // Once the archive has refused a copy for good (full, read-only), a drop
  // that stops on it leaves every later file alone.
  if (drop_session::CopiesStoppedBy() != FilingReason::kNone) {
    return Decision{FilingOutcome::kNotAttempted, drop_session::CopiesStoppedBy(),
                    "no copy tried after the archive refused one", ""};
  }
  // Nothing is read from a path cut short.
  if (!os::PathFits(sourcePath)) return Failed(FilingReason::kPathTooLong, "");
  char date[20] = {};
  Decision refusal;
  if (!ReadDateText(sourcePath, date, &refusal)) return refusal;
  CaptureTime t;
  CaptureField wrong = ReadCaptureTime(date, &t);
  if (wrong != CaptureField::kNone) {
    return PassedOver(FilingReason::kDateOutOfRange, DescribeBadField(date, t, wrong));
  }

  // A date folder that can't be made fails the filing with the system's
  // reason. Once a day folder stands, the drop takes it as standing, and
  // what killed copies left in it has been cleaned away. A dry run makes
  // none, and only asks whether a real run could.
  using F = CaptureField;
  char folder[PATH_BUFFER_SIZE];
  if (!MakeDateFolderPath(t[F::kYear], t[F::kMonth], t[F::kDay], 3, folder)) return Failed(FilingReason::kCopyFailed, "the archive path is too long");
  if (drop_session::DryRun()) {
    if (!MakeDateFoldersOf(t, false, &refusal)) return refusal;
  } else if (!drop_session::IsReady(folder)) {
    if (!MakeDateFoldersOf(t, true, &refusal)) return refusal;
    os::RemoveStaleCopies(folder);
    drop_session::MarkReady(folder);
  }

  for (int number = 0; number <= LAST_PHOTO_NUMBER; ++number) {
    char dest[PATH_BUFFER_SIZE];
    if (!MakeArchiveName(t, number, dest)) {
      return Failed(FilingReason::kCopyFailed, "the archive path is too long");
    }
    // A name this drop has taken already but not yet put on disk is held
    // by the photo it was taken for.
    if (const char* planned = drop_session::PlannedSource(dest)) {
      if (CompareFiles(sourcePath, planned) == 0) {
        Decision held{FilingOutcome::kAlreadyHeld, FilingReason::kNone, "", dest};
        held.heldByPending = true;
        return held;
      }
      continue;
    }
    // The first free number takes the copy, whatever later numbers hold.
    // The copy is named without replacing: a name taken meanwhile fails it.
    if (!os::PathExists(dest)) return CopyInto(sourcePath, dest, folder);
    if (CompareFiles(sourcePath, dest) == 0) {
      return Decision{FilingOutcome::kAlreadyHeld, FilingReason::kNone, "", dest};
    }
  }
  return Failed(FilingReason::kNoFreeNumber, "numbers 00 to 999 of its second hold other photos");
}

}  // namespace

bool MakeDateFolders(int year, int month, int day) {
  CaptureTime t{{year, month, day, 0, 0, 0}};
  Decision refusal;
  return MakeDateFoldersOf(t, true, &refusal);
}

// Within a drop a written copy is published with the drop's next batch, so
// true then means the copy is on its way; a FilePhoto of its own publishes
// at once, and answers false when that failed.
bool FilePhoto(const char* sourcePath) {
  BeginDrop();
  const size_t failedBefore = drop_session::FailedCopies();
  Decision decision = FileIntoArchive(sourcePath);
  if (decision.outcome == FilingOutcome::kFailed) drop_session::NoteFailure(decision.reason);
  if (!decision.reported) {
    FilingReport report{sourcePath, decision.outcome, decision.reason, decision.detail.c_str(),
                        decision.archivePath.c_str()};
    if (decision.outcome == FilingOutcome::kCopied) {
      drop_session::Plan(report.archivePath, sourcePath, nullptr, report);  // a dry run's plan
    } else {
      drop_session::Report(report, decision.heldByPending);
    }
  }
  EndDrop();
  if (drop_session::FailedCopies() != failedBefore) return false;
  return decision.outcome == FilingOutcome::kCopied || decision.outcome == FilingOutcome::kAlreadyHeld;
}
