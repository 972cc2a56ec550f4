#include "filing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "archive_path.h"
#include "exif_date.h"
#include "file_compare.h"
#include "filing_observer.h"
#include "os.h"

namespace {

FilingObserver g_pfnObserver = nullptr;
void* g_pObserverContext = nullptr;

// Sequence numbers of one second: 00 to 99 printed with two digits, then
// 100 to 999 with three.
constexpr int LAST_NUMBER = 999;

enum DateFieldIndex { YEAR, MONTH, DAY, HOUR, MINUTE, SECOND, FIELD_COUNT };

// Where each field lies in "YYYY:MM:DD HH:MM:SS" and what it may hold, in
// the order the fields are tested. The separators are not looked at.
struct DateField {
  size_t first;
  size_t length;
  int low;
  int high;
};
constexpr DateField DATE_FIELDS[FIELD_COUNT] = {
    {0, 4, 1950, 2100}, {5, 2, 1, 12}, {8, 2, 1, 31}, {11, 2, 0, 23}, {14, 2, 0, 59}, {17, 2, 0, 59},
};

// Each field is read on its own with atoi: leading blanks and one sign are
// taken, no digits read 0. date is zero behind its first zero byte, so a
// field there reads as empty. False at the first field out of range.
bool ReadCaptureTime(const char (&date)[20], int (&fields)[FIELD_COUNT]) {
  for (int i = 0; i < FIELD_COUNT; ++i) {
    char text[5] = {};
    std::memcpy(text, date + DATE_FIELDS[i].first, DATE_FIELDS[i].length);
    fields[i] = std::atoi(text);
    if (fields[i] < DATE_FIELDS[i].low || fields[i] > DATE_FIELDS[i].high) return false;
  }
  return true;
}

// The capture date text of sourcePath into date; false when the reader
// finds none.
bool ReadDateText(const char* sourcePath, char (&date)[20], bool* outOfMemory) {
  CExifDate* exif = new (std::nothrow) CExifDate(sourcePath);
  *outOfMemory = exif == nullptr;
  if (!exif) return false;
  bool found = exif->m_bFound;
  if (found) {
    for (size_t i = 0; i + 1 < sizeof date && exif->m_szDate[i] != '\0'; ++i) date[i] = exif->m_szDate[i];
  }
  delete exif;
  return found;
}

FilingOutcome FileIntoArchive(const char* sourcePath) {
  char date[20] = {};
  bool outOfMemory;
  if (!ReadDateText(sourcePath, date, &outOfMemory)) {
    return outOfMemory ? FilingOutcome::kFailed : FilingOutcome::kPassedOver;
  }
  int f[FIELD_COUNT];
  if (!ReadCaptureTime(date, f)) return FilingOutcome::kPassedOver;

  // A folder that could not be made shows as a failed copy below.
  (void)MakeDateFolders(f[YEAR], f[MONTH], f[DAY]);

  const char sep = os::kSeparator;
  for (int number = 0; number <= LAST_NUMBER; ++number) {
    char name[PATH_BUFFER_SIZE];
    std::snprintf(name, sizeof name, "%04d%c%02d%c%02d%c%04d%02d%02d-%02d%02d%02d-%02d.jpg", f[YEAR], sep,
                  f[MONTH], sep, f[DAY], sep, f[YEAR], f[MONTH], f[DAY], f[HOUR], f[MINUTE], f[SECOND], number);
    char dest[PATH_BUFFER_SIZE];
    if (!MakeArchivePath(name, dest)) return FilingOutcome::kFailed;

    // The first free number takes the copy, whatever later numbers hold.
    // The copy never replaces: a name taken meanwhile fails it.
    if (!os::PathExists(dest)) {
      return os::CopyNew(sourcePath, dest) == os::CopyResult::kCopied ? FilingOutcome::kCopied
                                                                      : FilingOutcome::kFailed;
    }
    if (CompareFiles(sourcePath, dest) == 0) return FilingOutcome::kAlreadyHeld;
  }
  return FilingOutcome::kFailed;
}

}  // namespace

void SetFilingObserver(FilingObserver observer, void* context) {
  g_pfnObserver = observer;
  g_pObserverContext = context;
}

const char* FilingReasonToken(FilingReason reason) {
  switch (reason) {
    case FilingReason::kNone: return "none";
    case FilingReason::kNotJpegName: return "not-jpeg-name";
    case FilingReason::kNoExifFirst: return "no-exif-first";
    case FilingReason::kNoCaptureDate: return "no-capture-date";
    case FilingReason::kDateOutOfRange: return "date-out-of-range";
    case FilingReason::kNotRegularFile: return "not-regular-file";
    case FilingReason::kUnreadable: return "unreadable";
    case FilingReason::kSourceChanged: return "source-changed";
    case FilingReason::kNoFreeNumber: return "no-free-number";
    case FilingReason::kCopyFailed: return "copy-failed";
  }
  return "unknown";
}

void SetFilingDryRun(bool) {}
void BeginDrop() {}
void EndDrop() {}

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

bool FilePhoto(const char* sourcePath) {
  FilingOutcome outcome = FileIntoArchive(sourcePath);
  if (g_pfnObserver) {
    FilingReport report{sourcePath, outcome, FilingReason::kNone, "", ""};
    g_pfnObserver(report, g_pObserverContext);
  }
  return outcome == FilingOutcome::kCopied || outcome == FilingOutcome::kAlreadyHeld;
}
