#include "file_times_date.h"

#include <cstdlib>
#include <cstring>

#include "local_time.h"

namespace {

// When each kind came to be, to the year, taken early where in doubt: a
// refusal here only keeps a time that cannot be the capture's.
struct KindYear {
  const char* archiveExtension;
  int year;
};

constexpr KindYear kKindYears[] = {
    {".tif", 1986}, {".mov", 1991}, {".jpg", 1992}, {".avi", 1992}, {".png", 1996},
    // Digital cameras' own raw files.
    {".nef", 1995}, {".nrw", 1995}, {".arw", 1995}, {".sr2", 1995}, {".cr2", 1995}, {".rw2", 1995},
    {".orf", 1995}, {".pef", 1995}, {".srw", 1995}, {".iiq", 1995}, {".raf", 1995}, {".mrw", 1995},
    {".x3f", 1995}, {".mp4", 2001}, {".3gp", 2001}, {".3g2", 2001}, {".dng", 2004}, {".mts", 2006},
    {".mpo", 2009}, {".webp", 2010}, {".heic", 2015}, {".cr3", 2018}, {".avif", 2019},
};

constexpr int kFatEpochYear = 1980;

}  // namespace

int FirstYearOfKind(const char* archiveExtension) {
  for (const KindYear& kind : kKindYears) {
    if (std::strcmp(kind.archiveExtension, archiveExtension) == 0) return kind.year;
  }
  return kFatEpochYear;
}

bool FileTimesDate(const os::FileTimes& times, const char* archiveExtension, int64_t now, char (&text)[20],
                   std::string* why) {
  const bool birthFirst = times.hasBirth && times.birth < times.modified;
  const int64_t earliest = birthFirst ? times.birth : times.modified;
  const std::string which = birthFirst ? "its birth time" : "its modification time";
  if (earliest > now + kFileTimesFutureMargin) {
    *why = which + " is still to come";
    return false;
  }
  if (!media::FormatLocalTime(earliest, text)) {
    *why = which + " is before 1970";
    return false;
  }
  // FAT's first instant is what a camera whose clock was never set writes.
  if (std::strcmp(text, "1980:01:01 00:00:00") <= 0) {
    *why = which + ", " + text + ", is at or before FAT's epoch (1980-01-01 00:00)";
    return false;
  }
  const int year = std::atoi(std::string(text, 4).c_str());
  const int firstYear = FirstYearOfKind(archiveExtension);
  if (year < firstYear) {
    *why = which + ", " + text + ", is before " + archiveExtension + " files were made (" +
           std::to_string(firstYear) + ")";
    return false;
  }
  return true;
}
