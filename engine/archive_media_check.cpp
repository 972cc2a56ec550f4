#include "archive_media_check.h"

#include "capture_seconds.h"
#include "local_time.h"
#include "clock_correction.h"
#include "media_date.h"
#include "media_filing_date.h"
#include "media_structure.h"
#include "os.h"
#include "shot_named_movie.h"
#include "source_media.h"
#include "zone_clues.h"
#include "zone_offset.h"
#include "name_wall_clock.h"

namespace {

// How a found date is named in a detail: "EXIF date", "QuickTime date".
const char* DateWords(media::DateSource source) {
  return source == media::DateSource::kQuickTimeCreationDate ? "QuickTime creation date" : "EXIF date";
}

class MediaCheck {
 public:
  MediaCheck(const std::string& path, const CaptureTime& named, media::MediaKind kind, const DayFolderNames& day,
             ArchiveFindings& findings, const ClockRecordLine* clock)
      : path_(path), named_(named), kind_(kind), day_(day), findings_(findings), clock_(clock) {}

  // Reads the file's structure and date; false when a problem was told.
  bool CheckFile(uint64_t* size, std::string* zone);

 private:
  // Tells what is wrong with the file's own date against its name's, as
  // the clock record corrects it where there is one.
  void CheckDate(const media::MediaDate& date, bool whole);
  void CheckOwnDate(const media::MediaDate& date, bool whole);
  // What a whole file without a usable date inside was filed by: the
  // Takeout JSON filed beside it or beside another file of its second,
  // else its name; at 00:00:00 perhaps a day alone, its name's or its
  // folder's.
  std::string DatedBy() const {
    const std::string name = path_.substr(path_.rfind(os::kSeparator) + 1);
    if (day_.Holds(name + ".json")) return "its Takeout JSON " + name + ".json";
    // An edited copy is dated by its original's JSON, filed beside the
    // original under the same second: "YYYYMMDD-HHMMSS-" begins both names.
    const std::string second = name.substr(0, name.find('-', name.find('-') + 1) + 1);
    const std::string shared = second.size() > 1 ? day_.FirstWith(second, ".json", name + ".json") : "";
    if (!shared.empty()) return "the Takeout JSON of its second, " + shared + " (an edited copy's original's)";
    // The copy keeps its source's modification time: where that is the
    // name's second, the file's own times may have dated it (a source's
    // name may tell the same second).
    if (ModifiedAtNamedSecond()) return "its file times (its modification time is the name's second), or its name";
    const bool midnight = named_[CaptureField::kHour] == 0 && named_[CaptureField::kMinute] == 0 &&
                          named_[CaptureField::kSecond] == 0;
    return midnight ? "its name, or its folder's: a day without a time, taken at 00:00:00" : "its name";
  }
  bool ModifiedAtNamedSecond() const {
    os::FileTimes times;
    char text[20];
    CaptureTime modified;
    if (!os::GetFileTimes(path_.c_str(), &times) || !media::FormatLocalTime(times.modified, text) ||
        ReadCaptureTime(text, &modified) != CaptureField::kNone) {
      return false;
    }
    for (CaptureField field : {CaptureField::kYear, CaptureField::kMonth, CaptureField::kDay, CaptureField::kHour,
                               CaptureField::kMinute, CaptureField::kSecond}) {
      if (modified[field] != named_[field]) return false;
    }
    return true;
  }
  bool NamedByItsShotIfVideo(const media::MediaDate& date) const {
    return kind_ == media::MediaKind::kVideo && NamedByItsShot(path_, named_, date, day_);
  }
  void Tell(ArchiveProblem problem, const std::string& detail = "") { findings_.Tell(path_, problem, detail, kind_); }
  // The file could not be read through: why, from the read that failed.
  void TellUnread(const SourceMedia& source);

  const std::string& path_;
  const CaptureTime& named_;
  media::MediaKind kind_;
  const DayFolderNames& day_;
  ArchiveFindings& findings_;
  const ClockRecordLine* clock_;
};

// The zone a movie's name stands in against its header's UTC instant
// (ahead of it by ahead), and what the movie itself says of it.
std::string MovieZoneWords(int64_t ahead, const media::ZoneClues& clues) {
  if (clues.wallClockMaker && ahead == 0) {
    return std::string("named by its movie header's time as it stands: ") + clues.wallClockMaker +
           " writes its clock's time there";
  }
  const std::string offset = UtcOffsetText(static_cast<int>(ahead));
  if (clues.hasOffset && clues.offsetSeconds == ahead) {
    return "named at " + offset + " from its movie header's UTC time, the offset it records (" + clues.offsetFrom + ")";
  }
  std::string words = "named at " + offset + " from its movie header's UTC time";
  if (clues.hasOffset) {
    words += "; it records " + UtcOffsetText(clues.offsetSeconds) + " (" + clues.offsetFrom + ")";
  } else {
    words += ", a zone it records none of (its photos', --zone or the filing machine's)";
  }
  return words;
}

bool MediaCheck::CheckFile(uint64_t* size, std::string* zone) {
  os::SourceFile file;
  os::Error error;
  if (!file.Open(path_.c_str(), nullptr, &error)) {
    if (error.kind() == os::ErrorKind::kNotRegular) {
      Tell(ArchiveProblem::kStrayFile, "not a regular file: " + error.reason());
    } else {
      Tell(ArchiveProblem::kUnreadable, error.reason());
    }
    return false;
  }
  SourceMedia source(file);
  *size = source.Size();
  if (*size == 0) {
    Tell(ArchiveProblem::kEmpty);
    return false;
  }
  // The structure check reads a JPEG to its end and a container's part
  // headers; the date reader then takes a few small reads.
  media::Structure structure = media::CheckStructure(kind_, source);
  if (structure.outcome == media::StructureOutcome::kUnreadable) {
    TellUnread(source);
    return false;
  }
  media::MediaDate date = FirstUsableDate(media::ReadMediaDate(kind_, source));
  if (!source.ReadError().ok()) {
    TellUnread(source);
    return false;
  }

  uint64_t before = findings_.Totals().problems;
  if (structure.outcome == media::StructureOutcome::kCutShort) {
    std::string where = structure.offset < *size ? " at byte " + std::to_string(structure.offset) + " of" : " in";
    Tell(ArchiveProblem::kCutShort, std::string(structure.problem) + where + " its " + std::to_string(*size) + " bytes");
  } else if (structure.outcome == media::StructureOutcome::kMalformed) {
    Tell(ArchiveProblem::kMalformed, std::string(structure.problem) + " at byte " + std::to_string(structure.offset));
  }
  CheckDate(date, structure.Whole());
  // A movie named by its shot (a Live Photo's still, a thumbnail) stands
  // at no zone's offset from its header.
  const int64_t ahead = date.Found() && date.hasUtc ? CaptureSeconds(named_) - date.utcSeconds : 1;
  if (IsZoneOffset(ahead)) *zone = MovieZoneWords(ahead, media::ReadZoneClues(kind_, source));
  return findings_.Totals().problems == before;
}

void MediaCheck::CheckDate(const media::MediaDate& date, bool whole) {
  media::MediaDate moved = date;
  // The record holds for this file when its clock wrote what was recorded.
  const bool recorded = clock_ && date.Found() &&
                        (date.hasUtc || std::string(date.text, 19) == std::string(clock_->cameraDate, 19));
  if (!recorded) return CheckOwnDate(date, whole);
  if (date.hasUtc) {
    moved.utcSeconds += clock_->seconds;
  } else if (!ShiftDateText(date.text, clock_->seconds, moved.text)) {
    return CheckOwnDate(date, whole);
  }
  const uint64_t before = findings_.Totals().problems;
  CheckOwnDate(moved, whole);
  if (findings_.Totals().problems != before) return;
  Tell(ArchiveProblem::kClockCorrected, "named by its camera's clock corrected by " + ClockOffsetText(clock_->seconds) +
                                            " (" + clock_->camera + "), as its day folder's " + kClockRecordName +
                                            " records: the clock wrote " + std::string(clock_->cameraDate, 19));
}

void MediaCheck::CheckOwnDate(const media::MediaDate& date, bool whole) {
  if (!date.Found()) {
    // A whole file with no date was filed by its name's date, which
    // nothing inside it can confirm or refute.
    if (whole && date.outcome == media::DateOutcome::kNoDate) {
      Tell(ArchiveProblem::kNoDateInside, std::string("holds no date (") + date.reason + "), dated by " + DatedBy());
    } else {
      Tell(ArchiveProblem::kNoCaptureDate, date.reason);
    }
    return;
  }
  if (date.hasUtc) {
    // How far the name's wall-clock time stands ahead of the UTC instant.
    int64_t ahead = CaptureSeconds(named_) - date.utcSeconds;
    if (!IsZoneOffset(ahead) && !NamedByItsShotIfVideo(date)) {
      Tell(ArchiveProblem::kDateDiffers,
           "the name is " + FormatOffset(ahead) + " from its movie header's UTC time, no zone's offset");
    }
    return;
  }
  CaptureTime own;
  CaptureField badField = ReadCaptureTime(date.text, &own);
  if (badField != CaptureField::kNone) {
    std::string field = DescribeBadField(date.text, own, badField);
    if (whole) {
      Tell(ArchiveProblem::kNoDateInside, "its date is out of range (" + field + "), dated by " + DatedBy());
    } else {
      Tell(ArchiveProblem::kDateOutOfRange, field);
    }
  } else if (!(own == named_) && !NamedByItsShotIfVideo(date)) {
    Tell(ArchiveProblem::kDateDiffers, std::string(DateWords(date.source)) + " " + date.text);
  }
}

void MediaCheck::TellUnread(const SourceMedia& source) {
  // No read failed: the file ended before the size it had when opened.
  const os::Error& error = source.ReadError();
  Tell(ArchiveProblem::kUnreadable, error.ok() ? "the file ended early" : error.reason());
}

}  // namespace

bool CheckArchiveMedia(const std::string& path, const CaptureTime& named, media::MediaKind kind,
                       const DayFolderNames& day, ArchiveFindings& findings, uint64_t* size, std::string* zone,
                       const ClockRecordLine* clock) {
  return MediaCheck(path, named, kind, day, findings, clock).CheckFile(size, zone);
}
