#include "archive_check.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "archive_name.h"
#include "capture_seconds.h"
#include "companion_kind.h"
#include "file_compare.h"
#include "live_photo_id.h"
#include "media_date.h"
#include "media_structure.h"
#include "os.h"
#include "shot_grouping.h"
#include "source_media.h"
#include "takeout_date.h"

namespace {

// A mount that keeps listings (sshfs) may still list a name another machine
// removed: what is listed is opened before it is told of.
bool StillThere(const std::string& path) {
  os::SourceFile file;
  return file.OpenToCompare(path.c_str()) || os::PathExists(path.c_str());
}

constexpr int kDayDepth = 3;  // root/YYYY/MM/DD

// The date field that names the folders at each depth below the root.
constexpr CaptureField kFolderFields[kDayDepth] = {CaptureField::kYear, CaptureField::kMonth, CaptureField::kDay};

// A video's movie header holds a UTC instant, and the filing names it by
// the wall-clock time of the machine's zone, whichever that was: every zone
// from -12:00 to +14:00 lies on a quarter hour.
constexpr int64_t kZoneStep = 15 * 60;
constexpr int64_t kWestmostZone = -12 * 3600;
constexpr int64_t kEastmostZone = 14 * 3600;

// How far the name's wall-clock time stands ahead of the UTC instant.
int64_t SecondsAheadOfUtc(const CaptureTime& named, int64_t utcSeconds) { return CaptureSeconds(named) - utcSeconds; }

bool IsZoneOffset(int64_t seconds) {
  return seconds >= kWestmostZone && seconds <= kEastmostZone && seconds % kZoneStep == 0;
}

// A Live Photo's movie is named by its still's time, a few seconds from its
// own: some zone's offset lies within that span of the name.
bool NearZoneOffset(int64_t seconds, int64_t span) {
  for (int64_t off = -span; off <= span; ++off) {
    if (IsZoneOffset(seconds + off)) return true;
  }
  return false;
}

// The content identifier of the file at path, read as a file of kind.
std::optional<std::string> ContentIdentifierOf(const std::string& path, media::MediaKind kind) {
  os::SourceFile file;
  if (!file.Open(path.c_str())) return std::nullopt;
  SourceMedia bytes(file);
  return media::ReadContentIdentifier(kind, bytes);
}

// True when a movie and a still carry one Live Photo content identifier.
bool SameContentIdentifier(const std::string& moviePath, const std::string& stillPath) {
  const std::optional<std::string> movie = ContentIdentifierOf(moviePath, media::MediaKind::kVideo);
  if (!movie) return false;
  const bool heif = stillPath.size() > 5 && stillPath.compare(stillPath.size() - 5, 5, ".heic") == 0;
  const std::optional<std::string> still = ContentIdentifierOf(stillPath, heif ? media::MediaKind::kHeif : media::MediaKind::kJpeg);
  return still && *still == *movie;
}

// A companion's bytes an XMP or AAE must begin with: XML's '<' behind an
// optional byte order mark and white space, with a closing tag somewhere.
bool LooksLikeXml(os::SourceFile& file) {
  const uint64_t size = file.Size();
  char block[16 * 1024];
  bool started = false;
  char last = '\0';
  for (uint64_t offset = 0; offset < size;) {
    const size_t got = file.ReadAt(offset, block, sizeof block);
    if (got == 0) return false;
    size_t i = 0;
    if (!started) {
      if (offset == 0 && got >= 3 && static_cast<unsigned char>(block[0]) == 0xEF &&
          static_cast<unsigned char>(block[1]) == 0xBB && static_cast<unsigned char>(block[2]) == 0xBF) {
        i = 3;
      }
      while (i < got && std::isspace(static_cast<unsigned char>(block[i]))) ++i;
      if (i == got) {
        offset += got;
        continue;
      }
      if (block[i] != '<') return false;
      started = true;
    }
    for (; i < got; ++i) {
      if ((last == '<' && block[i] == '/') || (last == '/' && block[i] == '>')) return true;
      last = block[i];
    }
    offset += got;
  }
  return false;
}

// "+09:07:00", "-00:00:30"; hours beyond a day as they come.
std::string FormatOffset(int64_t seconds) {
  int64_t magnitude = seconds < 0 ? -seconds : seconds;
  char clock[8];
  std::snprintf(clock, sizeof clock, ":%02d:%02d", static_cast<int>(magnitude / 60 % 60),
                static_cast<int>(magnitude % 60));
  std::string hours = std::to_string(magnitude / 3600);
  return (seconds < 0 ? "-" : "+") + std::string(hours.size() < 2 ? "0" : "") + hours + clock;
}

// What a damaged file of each kind is called.
struct KindWords {
  media::MediaKind kind;
  const char* malformed;
};

constexpr KindWords kKindWords[] = {
    {media::MediaKind::kJpeg, "not a whole JPEG"},  {media::MediaKind::kHeif, "not a whole HEIF file"},
    {media::MediaKind::kPng, "not a whole PNG"},    {media::MediaKind::kTiff, "not a whole TIFF or RAW file"},
    {media::MediaKind::kCr3, "not a whole CR3"},    {media::MediaKind::kVideo, "not a whole video"},
};

const char* MalformedWords(media::MediaKind kind) {
  for (const KindWords& words : kKindWords) {
    if (words.kind == kind) return words.malformed;
  }
  return kKindWords[0].malformed;
}

// How a found date is named in a detail: "EXIF date", "QuickTime date".
const char* DateWords(media::DateSource source) {
  return source == media::DateSource::kQuickTimeCreationDate ? "QuickTime creation date" : "EXIF date";
}

// One file of a day folder, kept until the folder is done so that files
// of one second and one extension can be compared.
struct DayFile {
  std::string path;
  std::string second;  // "YYYYMMDD-HHMMSS"
  std::string extension;
  uint64_t size;
};

// Names that Windows Explorer and macOS's Finder write into any folder they
// show, and the folder that fsck keeps at a volume's root.
bool IsSystemEntry(const std::string& name, int depth, bool folder) {
  if (folder) return depth == 0 && name == "lost+found";
  static const char* const kSystemFiles[] = {"thumbs.db", "desktop.ini", ".ds_store"};
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* system : kSystemFiles) {
    if (lower == system) return true;
  }
  return false;
}

class ArchiveChecker {
 public:
  ArchiveChecker(bool everyFile, ArchiveCheckListener listener, void* context, ArchiveCheckProgress progress)
      : everyFile_(everyFile), listener_(listener), context_(context), progress_(progress) {}

  void CheckFolder(const std::string& folder, const std::string& below, int depth);
  const ArchiveCheckTotals& Totals() const { return totals_; }

 private:
  void CheckEntry(const std::string& folder, const std::string& below, const std::string& name, int depth,
                  std::vector<DayFile>* day);
  // Reads one file's structure and date; false when a problem was told.
  bool CheckFile(const std::string& path, const CaptureTime& named, media::MediaKind kind, uint64_t* size);
  // Tells what is wrong with the file's own date against its name's.
  void CheckDate(const std::string& path, const CaptureTime& named, media::MediaKind kind,
                 const media::MediaDate& date, bool whole);
  void CheckSameSecond(std::vector<DayFile>* day);
  // A companion's name in a day folder: its shot's base names a media file
  // held there, and an XMP or AAE reads as XML.
  void CheckCompanion(const std::string& path, const std::string& name, const std::string& folder, int depth);
  bool DayHolds(const std::string& name) const {
    return std::binary_search(dayNames_.begin(), dayNames_.end(), name);
  }
  // What a whole file without a usable date inside was filed by: the
  // Takeout JSON filed beside it, else its name.
  std::string DatedBy(const std::string& path) const {
    const std::string name = path.substr(path.rfind(os::kSeparator) + 1);
    return DayHolds(name + ".json") ? "its Takeout JSON " + name + ".json" : "its name";
  }
  // A movie named by its shot's time: a Live Photo's still of its base, or
  // its thumbnail's date, tells that time.
  bool NamedByItsShot(const std::string& path, const CaptureTime& named, const media::MediaDate& date);
  void Tell(const std::string& path, ArchiveProblem problem, const std::string& detail = "",
            media::MediaKind kind = media::MediaKind::kNone);
  // The file could not be read through: why, from the read that failed.
  void TellUnread(const std::string& path, const SourceMedia& source, media::MediaKind kind);

  bool everyFile_;
  ArchiveCheckListener listener_;
  void* context_;
  ArchiveCheckProgress progress_;
  ArchiveCheckTotals totals_;
  std::vector<std::string> dayNames_;  // the sorted names of the day folder being checked
};

std::vector<std::string> SortedNames(const std::string& folder, bool* listed) {
  std::vector<std::string> names;
  std::string pattern = folder + os::kSeparator + "*.*";
  os::FolderSearch search;
  os::Error error;
  if (search.Start(pattern.c_str(), &error)) {
    bool more;
    do {
      more = search.Next();
      std::string name = search.Name();
      if (!name.empty() && name != "." && name != "..") names.push_back(name);
    } while (more);
  }
  *listed = error.ok();
  std::sort(names.begin(), names.end());
  return names;
}

void ArchiveChecker::CheckFolder(const std::string& folder, const std::string& below, int depth) {
  bool listed;
  std::vector<std::string> names = SortedNames(folder, &listed);
  if (!listed) {
    Tell(folder, ArchiveProblem::kUnreadable, "cannot be listed");
    return;
  }
  if (depth == kDayDepth) {
    ++totals_.dayFolders;
    dayNames_ = names;
  }
  std::vector<DayFile> day;
  for (const std::string& name : names) CheckEntry(folder, below, name, depth, &day);
  CheckSameSecond(&day);
}

void ArchiveChecker::CheckEntry(const std::string& folder, const std::string& below, const std::string& name,
                                int depth, std::vector<DayFile>* day) {
  std::string path = folder + os::kSeparator + name;
  std::string relative = below.empty() ? name : below + '/' + name;
  bool isFolder = os::IsFolder(path.c_str());
  if (IsSystemEntry(name, depth, isFolder)) {
    Tell(path, ArchiveProblem::kSystemEntry, isFolder ? "the file system's repair folder, not a problem" : "written by Explorer or Finder, not a problem");
    return;
  }
  if (isFolder) {
    if (depth < kDayDepth && IsDateFolderName(name.c_str(), kFolderFields[depth])) {
      CheckFolder(path, relative, depth + 1);
    } else {
      Tell(path, ArchiveProblem::kStrayFolder);
    }
    return;
  }
  if (os::IsCopyTempName(name.c_str())) {
    if (StillThere(path)) Tell(path, ArchiveProblem::kTemporaryFile);
    return;
  }
  CaptureTime named;
  int number;
  std::string extension;
  if (depth != kDayDepth || !ParseArchiveFileName(name.c_str(), &named, &number, &extension)) {
    CheckCompanion(path, name, relative, depth);
    return;
  }
  // Only a small file is read for this; an empty one is told as any empty
  // file is.
  uint64_t bytes = 0;
  if (os::GetFileSize(path.c_str(), &bytes) && bytes > 0 && bytes < os::kReservationSizeLimit &&
      os::IsNameReservation(path.c_str())) {
    Tell(path, ArchiveProblem::kTemporaryFile, "a name reserved by a copy that was stopped; never a photo");
    return;
  }
  if (!StillThere(path)) return;
  char expected[64];
  FormatArchiveName(named, number, extension.c_str(), '/', true, expected, sizeof expected);
  if (relative != expected) {
    Tell(path, ArchiveProblem::kMisplaced, std::string("belongs in ") + std::string(expected, 10));
    return;
  }
  // An archive extension always names a type of its own spelling.
  media::MediaKind kind = media::FindMediaType(extension.c_str())->kind;
  ++totals_.files;
  uint64_t size = 0;
  bool good = CheckFile(path, named, kind, &size);
  if (progress_) progress_(size, context_);
  if (size > 0) day->push_back({path, name.substr(0, 15), extension, size});
  if (good && everyFile_) Tell(path, ArchiveProblem::kNone, "", kind);
}

bool ArchiveChecker::CheckFile(const std::string& path, const CaptureTime& named, media::MediaKind kind,
                               uint64_t* size) {
  os::SourceFile file;
  os::Error error;
  if (!file.Open(path.c_str(), nullptr, &error)) {
    if (error.kind() == os::ErrorKind::kNotRegular) {
      Tell(path, ArchiveProblem::kStrayFile, "not a regular file: " + error.reason(), kind);
    } else {
      Tell(path, ArchiveProblem::kUnreadable, error.reason(), kind);
    }
    return false;
  }
  SourceMedia source(file);
  *size = source.Size();
  if (*size == 0) {
    Tell(path, ArchiveProblem::kEmpty, "", kind);
    return false;
  }
  // The structure check reads a JPEG to its end and a container's part
  // headers; the date reader then takes a few small reads.
  media::Structure structure = media::CheckStructure(kind, source);
  if (structure.outcome == media::StructureOutcome::kUnreadable) {
    TellUnread(path, source, kind);
    return false;
  }
  media::MediaDate date = media::ReadMediaDate(kind, source);
  if (!source.ReadError().ok()) {
    TellUnread(path, source, kind);
    return false;
  }

  uint64_t before = totals_.problems;
  if (structure.outcome == media::StructureOutcome::kCutShort) {
    std::string where = structure.offset < *size ? " at byte " + std::to_string(structure.offset) + " of" : " in";
    Tell(path, ArchiveProblem::kCutShort,
         std::string(structure.problem) + where + " its " + std::to_string(*size) + " bytes", kind);
  } else if (structure.outcome == media::StructureOutcome::kMalformed) {
    Tell(path, ArchiveProblem::kMalformed,
         std::string(structure.problem) + " at byte " + std::to_string(structure.offset), kind);
  }
  CheckDate(path, named, kind, date, structure.Whole());
  return totals_.problems == before;
}

void ArchiveChecker::CheckDate(const std::string& path, const CaptureTime& named, media::MediaKind kind,
                               const media::MediaDate& date, bool whole) {
  if (!date.Found()) {
    // A whole file with no date was filed by its name's date, which
    // nothing inside it can confirm or refute.
    if (whole && date.outcome == media::DateOutcome::kNoDate) {
      Tell(path, ArchiveProblem::kNoDateInside, std::string("holds no date (") + date.reason + "), dated by " + DatedBy(path),
           kind);
    } else {
      Tell(path, ArchiveProblem::kNoCaptureDate, date.reason, kind);
    }
    return;
  }
  if (date.hasUtc) {
    int64_t ahead = SecondsAheadOfUtc(named, date.utcSeconds);
    if (!IsZoneOffset(ahead) && !(kind == media::MediaKind::kVideo && NamedByItsShot(path, named, date))) {
      Tell(path, ArchiveProblem::kDateDiffers,
           "the name is " + FormatOffset(ahead) + " from its movie header's UTC time, no zone's offset", kind);
    }
    return;
  }
  CaptureTime own;
  CaptureField badField = ReadCaptureTime(date.text, &own);
  if (badField != CaptureField::kNone) {
    std::string field = DescribeBadField(date.text, own, badField);
    if (whole) {
      Tell(path, ArchiveProblem::kNoDateInside, "its date is out of range (" + field + "), dated by " + DatedBy(path),
           kind);
    } else {
      Tell(path, ArchiveProblem::kDateOutOfRange, field, kind);
    }
  } else if (!(own == named) && !(kind == media::MediaKind::kVideo && NamedByItsShot(path, named, date))) {
    Tell(path, ArchiveProblem::kDateDiffers, std::string(DateWords(date.source)) + " " + date.text, kind);
  }
}

void ArchiveChecker::CheckCompanion(const std::string& path, const std::string& name, const std::string& relative,
                                    int depth) {
  std::string base;
  std::string ownerExtension;
  CompanionKind kind;
  if (depth != kDayDepth || !ParseCompanionArchiveName(name.c_str(), &base, &kind, &ownerExtension)) {
    Tell(path, ArchiveProblem::kStrayFile, depth != kDayDepth ? "outside a day folder" : "");
    return;
  }
  CaptureTime named;
  int number;
  std::string extension;
  ParseArchiveFileName((base + ".jpg").c_str(), &named, &number, &extension);
  char expected[64];
  FormatArchiveName(named, number, "", '/', true, expected, sizeof expected);
  if (relative.compare(0, 11, expected, 11) != 0) {
    Tell(path, ArchiveProblem::kMisplaced, std::string("belongs in ") + std::string(expected, 10));
    return;
  }
  ++totals_.files;
  // Its owner: the media file its name carries, or any of its base.
  bool owned = false;
  if (!ownerExtension.empty()) {
    owned = DayHolds(base + ownerExtension);
  } else {
    int count = 0;
    const media::MediaType* types = media::MediaTypes(&count);
    for (int i = 0; i < count && !owned; ++i) owned = DayHolds(base + types[i].archiveExtension);
  }
  if (!owned) {
    Tell(path, ArchiveProblem::kOrphanCompanion,
         ownerExtension.empty() ? "no photo or video " + base + ".* beside it" : "no " + base + ownerExtension + " beside it");
    return;
  }
  os::SourceFile file;
  os::Error error;
  if (!file.Open(path.c_str(), nullptr, &error)) {
    Tell(path, ArchiveProblem::kUnreadable, error.reason());
    return;
  }
  if (progress_) progress_(file.Size(), context_);
  if ((kind == CompanionKind::kXmp || kind == CompanionKind::kAae) && !LooksLikeXml(file)) {
    Tell(path, ArchiveProblem::kNotXml, CompanionKindName(kind));
    return;
  }
  std::string unparsed;
  if (kind == CompanionKind::kTakeoutJson && !TakeoutJsonParses(path.c_str(), &unparsed)) {
    Tell(path, ArchiveProblem::kTakeoutJsonUnparsed, unparsed);
    return;
  }
  if (everyFile_) Tell(path, ArchiveProblem::kNone);
}

bool ArchiveChecker::NamedByItsShot(const std::string& path, const CaptureTime& named, const media::MediaDate& date) {
  const std::string base = path.substr(0, path.rfind('.'));
  const std::string file = base.substr(base.rfind(os::kSeparator) + 1);
  // A Live Photo's movie, within a few seconds of its still of the same base
  // or carrying the still's content identifier.
  if (DayHolds(file + ".heic") || DayHolds(file + ".jpg")) {
    if (SameContentIdentifier(path, base + (DayHolds(file + ".heic") ? ".heic" : ".jpg"))) return true;
    if (date.hasUtc) {
      if (NearZoneOffset(SecondsAheadOfUtc(named, date.utcSeconds), kLivePhotoSpan)) return true;
    } else {
      CaptureTime own;
      if (ReadCaptureTime(date.text, &own) == CaptureField::kNone) {
        const int64_t apart = CaptureSeconds(own) - CaptureSeconds(named);
        if (apart >= -kLivePhotoSpan && apart <= kLivePhotoSpan) return true;
      }
    }
  }
  // A video dated by the thumbnail its camera wrote beside it.
  if (!DayHolds(file + ".thm")) return false;
  os::SourceFile thumbnail;
  if (!thumbnail.Open((base + ".thm").c_str())) return false;
  SourceMedia bytes(thumbnail);
  const media::MediaDate thumbnailDate = media::ReadJpegDate(bytes);
  CaptureTime own;
  return thumbnailDate.Found() && ReadCaptureTime(thumbnailDate.text, &own) == CaptureField::kNone && own == named;
}

void ArchiveChecker::TellUnread(const std::string& path, const SourceMedia& source, media::MediaKind kind) {
  // No read failed: the file ended before the size it had when opened.
  const os::Error& error = source.ReadError();
  Tell(path, ArchiveProblem::kUnreadable, error.ok() ? "the file ended early" : error.reason(), kind);
}

void ArchiveChecker::CheckSameSecond(std::vector<DayFile>* day) {
  // Names sort by second, so files of one second stand together; only
  // those of one extension can be copies of one another.
  for (size_t first = 0; first < day->size();) {
    size_t end = first;
    while (end < day->size() && (*day)[end].second == (*day)[first].second) ++end;
    for (size_t later = first + 1; later < end; ++later) {
      for (size_t earlier = first; earlier < later; ++earlier) {
        const DayFile& a = (*day)[earlier];
        const DayFile& b = (*day)[later];
        if (a.extension == b.extension && a.size == b.size && CompareFiles(a.path.c_str(), b.path.c_str()) == 0) {
          Tell(b.path, ArchiveProblem::kDuplicate, "same bytes as " + a.path,
               media::FindMediaType(b.extension.c_str())->kind);
          break;
        }
      }
    }
    first = end;
  }
}

void ArchiveChecker::Tell(const std::string& path, ArchiveProblem problem, const std::string& detail,
                          media::MediaKind kind) {
  if (IsNote(problem)) {
    ++totals_.notes;
  } else if (problem != ArchiveProblem::kNone) {
    ++totals_.problems;
  }
  ArchiveFinding finding{path.c_str(), problem, detail.c_str(), kind};
  listener_(finding, context_);
}

}  // namespace

const char* ArchiveProblemText(ArchiveProblem problem, media::MediaKind kind) {
  // The photo kinds carry their dates in EXIF, a video in its own boxes.
  const bool video = kind == media::MediaKind::kVideo;
  switch (problem) {
    case ArchiveProblem::kNone: return "ok";
    case ArchiveProblem::kStrayFolder: return "stray folder";
    case ArchiveProblem::kStrayFile: return "stray file";
    case ArchiveProblem::kTemporaryFile: return "temporary file left behind";
    case ArchiveProblem::kMisplaced: return "in the wrong date folder";
    case ArchiveProblem::kEmpty: return "empty file";
    case ArchiveProblem::kCutShort: return "cut short";
    case ArchiveProblem::kMalformed: return MalformedWords(kind);
    case ArchiveProblem::kNoCaptureDate: return video ? "no capture date" : "no EXIF capture date";
    case ArchiveProblem::kDateOutOfRange: return video ? "capture date out of range" : "EXIF capture date out of range";
    case ArchiveProblem::kDateDiffers:
      return video ? "name's date differs from its capture date" : "name's date differs from its EXIF date";
    case ArchiveProblem::kDuplicate: return "duplicate";
    case ArchiveProblem::kUnreadable: return "unreadable";
    case ArchiveProblem::kOrphanCompanion: return "companion of no photo or video";
    case ArchiveProblem::kNotXml: return "not XML";
    case ArchiveProblem::kTakeoutJsonUnparsed: return "Takeout JSON does not parse";
    case ArchiveProblem::kSystemEntry:
    case ArchiveProblem::kNoDateInside: return "note";
  }
  return "unknown";
}

bool IsNote(ArchiveProblem problem) {
  return problem == ArchiveProblem::kSystemEntry || problem == ArchiveProblem::kNoDateInside;
}

ArchiveCheckTotals CheckArchive(const char* root, bool everyFile, ArchiveCheckListener listener, void* context,
                                ArchiveCheckProgress progress) {
  ArchiveChecker checker(everyFile, listener, context, progress);
  checker.CheckFolder(root, "", 0);
  return checker.Totals();
}
