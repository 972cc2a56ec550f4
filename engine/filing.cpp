#include "filing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "archive_path.h"
#include "drop_session.h"
#include "exif_date.h"
#include "file_compare.h"
#include "filing_observer.h"
#include "os.h"

namespace {

// Sequence numbers of one second: 00 to 99 printed with two digits, then
// 100 to 999 with three.
constexpr int LAST_NUMBER = 999;

enum DateFieldIndex { YEAR, MONTH, DAY, HOUR, MINUTE, SECOND, FIELD_COUNT };

// Where each field lies in "YYYY:MM:DD HH:MM:SS" and what it may hold, in
// the order the fields are tested. The separators are not looked at.
struct DateField {
  const char* name;
  size_t first;
  size_t length;
  int low;
  int high;
};
constexpr DateField DATE_FIELDS[FIELD_COUNT] = {
    {"year", 0, 4, 1950, 2100}, {"month", 5, 2, 1, 12},  {"day", 8, 2, 1, 31},
    {"hour", 11, 2, 0, 23},     {"minute", 14, 2, 0, 59}, {"second", 17, 2, 0, 59},
};

// Each field is read on its own with atoi: leading blanks and one sign are
// taken, no digits read 0. date is zero behind its first zero byte, so a
// field there reads as empty. The first field out of range, or nullptr.
const DateField* ReadCaptureTime(const char (&date)[20], int (&fields)[FIELD_COUNT]) {
  for (int i = 0; i < FIELD_COUNT; ++i) {
    char text[5] = {};
    std::memcpy(text, date + DATE_FIELDS[i].first, DATE_FIELDS[i].length);
    fields[i] = std::atoi(text);
    if (fields[i] < DATE_FIELDS[i].low || fields[i] > DATE_FIELDS[i].high) return &DATE_FIELDS[i];
  }
  return nullptr;
}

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
    *refusal = PassedOver(ReasonFor(exif->m_nStatus));
  }
  delete exif;
  return found;
}

// The day folder of the date in f.
bool MakeDayFolderPath(const int (&f)[FIELD_COUNT], char (&folder)[PATH_BUFFER_SIZE]) {
  const char sep = os::kSeparator;
  char below[PATH_BUFFER_SIZE];
  std::snprintf(below, sizeof below, "%04d%c%02d%c%02d", f[YEAR], sep, f[MONTH], sep, f[DAY]);
  return MakeArchivePath(below, folder);
}

// The archive's name for number within the second of f.
bool MakeArchiveName(const int (&f)[FIELD_COUNT], int number, char (&dest)[PATH_BUFFER_SIZE]) {
  const char sep = os::kSeparator;
  char name[PATH_BUFFER_SIZE];
  std::snprintf(name, sizeof name, "%04d%c%02d%c%02d%c%04d%02d%02d-%02d%02d%02d-%02d.jpg", f[YEAR], sep,
                f[MONTH], sep, f[DAY], sep, f[YEAR], f[MONTH], f[DAY], f[HOUR], f[MINUTE], f[SECOND], number);
  return MakeArchivePath(name, dest);
}

// Writes the copy under a temporary name; it is published and reported by
// the drop once it is on disk.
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
      return Failed(FilingReason::kCopyFailed, job->Error(), dest);
  }
}

Decision FileIntoArchive(const char* sourcePath) {
  char date[20] = {};
  Decision refusal;
  if (!ReadDateText(sourcePath, date, &refusal)) return refusal;
  int f[FIELD_COUNT];
  if (const DateField* wrong = ReadCaptureTime(date, f)) {
    return PassedOver(FilingReason::kDateOutOfRange, wrong->name);
  }

  // A folder that could not be made shows as a failed copy below. A dry run
  // makes none. Once a day folder stands, the drop takes it as standing,
  // and what killed copies left in it has been cleaned away.
  char folder[PATH_BUFFER_SIZE];
  if (!MakeDayFolderPath(f, folder)) return Failed(FilingReason::kCopyFailed, "the archive path is too long");
  if (!drop_session::DryRun() && !drop_session::IsReady(folder) && MakeDateFolders(f[YEAR], f[MONTH], f[DAY])) {
    os::RemoveStaleCopies(folder);
    drop_session::MarkReady(folder);
  }

  for (int number = 0; number <= LAST_NUMBER; ++number) {
    char dest[PATH_BUFFER_SIZE];
    if (!MakeArchiveName(f, number, dest)) {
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
  return Failed(FilingReason::kNoFreeNumber, "");
}

}  // namespace

bool MakeDateFolders(int year, int month, int day) {
  const char sep = os::kSeparator;
  char below[PATH_BUFFER_SIZE];
  char path[PATH_BUFFER_SIZE];

  std::snprintf(below, sizeof below, "%04d", year);
  if (!MakeArchivePath(below, path) || !EnsureFolderAt(path)) return false;
  std::snprintf(below, sizeof below, "%04d%c%02d", year, sep, month);
  if (!MakeArchivePath(below, path) || !EnsureFolderAt(path)) return false;
  std::snprintf(below, sizeof below, "%04d%c%02d%c%02d", year, sep, month, sep, day);
  return MakeArchivePath(below, path) && EnsureFolderAt(path);
}


// Within a drop a written copy is published with the drop's next batch, so
// true then means the copy is on its way; a FilePhoto of its own publishes
// at once, and answers false when that failed.
bool FilePhoto(const char* sourcePath) {
  BeginDrop();
  const size_t failedBefore = drop_session::FailedCopies();
  Decision decision = FileIntoArchive(sourcePath);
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
