#include "media_filing_date.h"

#include <cstddef>
#include <cstring>
#include <ctime>

#include "ansi_path.h"
#include "archive_name.h"
#include "content_type.h"
#include "file_times_date.h"
#include "file_start.h"
#include "jpeg_tail.h"
#include "name_date.h"
#include "os.h"
#include "source_media.h"
#include "takeout_date.h"
#include "zone_clues.h"

namespace {

void CopyText(const char* from, char (&to)[20]) {
  size_t i = 0;
  for (; i + 1 < sizeof to && from[i] != '\0'; ++i) to[i] = from[i];
  to[i] = '\0';
}

// The name's time of a wall-clock time as it stands, in dated's zone: made
// by NameWallClock, as every filing date is.
void TakeWallClock(const char (&text)[20], MediaFilingDate* dated) {
  DatedMoment moment;
  CopyText(text, moment.wallClock);
  NameWallClock(moment, dated->zone, dated->text);
}

// True when text holds a date ReadCaptureTime takes; else why not, in out.
bool UsableDate(const char (&text)[20], std::string* why) {
  CaptureTime t;
  CaptureField wrong = ReadCaptureTime(text, &t);
  if (wrong == CaptureField::kNone) return true;
  *why = DescribeBadField(text, t, wrong);
  return false;
}

// The date a name holds as a filing date: its time, or 00:00:00 for a day
// alone. False when it holds none.
bool NameDateText(const media::NameDate& name, char (&text)[20]) {
  switch (name.outcome) {
    case media::NameDateOutcome::kDateTime: CopyText(name.text, text); return true;
    case media::NameDateOutcome::kDateOnly:
      CopyText(name.text, text);
      std::memcpy(text + 10, " 00:00:00", 10);
      return true;
    case media::NameDateOutcome::kNone: break;
  }
  return false;
}

// The name of the folder that holds the file at sourcePath, or "".
std::string FolderName(const char* sourcePath) {
  const char* fileName = ansi_path::FileName(sourcePath);
  if (fileName == sourcePath) return "";
  const std::string folder(sourcePath, static_cast<size_t>(fileName - sourcePath - 1));
  return ansi_path::FileName(folder.c_str());
}

// The name whose date dates the file at sourcePath: its own, or its
// folder's when its own holds none; fromFolder says which.
media::NameDate DatingName(const char* sourcePath, bool* fromFolder) {
  const media::NameDate own = media::ParseNameDate(ansi_path::FileName(sourcePath));
  *fromFolder = own.outcome == media::NameDateOutcome::kNone;
  return *fromFolder ? media::ParseNameDate(FolderName(sourcePath).c_str()) : own;
}

// The date the file's name holds (a day alone at 00:00:00), else its
// folder's, into dated; false, with what the names told, when there is
// none to take.
bool TakeNameDate(const char* sourcePath, MediaFilingDate* dated, std::string* told) {
  bool fromFolder = false;
  const media::NameDate name = DatingName(sourcePath, &fromFolder);
  char text[20] = {};
  if (!NameDateText(name, text)) {
    *told = "neither its name nor its folder's holds a date";
    return false;
  }
  std::string outOfRange;
  if (!UsableDate(text, &outOfRange)) {
    *told = std::string(fromFolder ? "its folder's name's" : "its name's") + " date is out of range: " + outOfRange;
    return false;
  }
  dated->zone.whence = fromFolder ? "its folder's name's day" : "its name's time";
  TakeWallClock(text, dated);
  dated->source = fromFolder ? media::DateSource::kFolderName
                  : name.outcome == media::NameDateOutcome::kDateOnly ? media::DateSource::kNameDay
                                                                     : media::DateSource::kName;
  dated->found = true;
  return true;
}

// The file's own times, the last resort: never where its name or its
// folder's holds a date that --date-from-name would take instead.
bool TakeFileTimes(const char* sourcePath, bool fromName, MediaFilingDate* dated, std::string* told) {
  if (!fromName && NameOrFolderHoldsDate(sourcePath)) {
    *told = "its file times are not taken, as its name or its folder's holds a date (--date-from-name takes it)";
    return false;
  }
  os::FileTimes times;
  os::Error error;
  if (!os::GetFileTimes(sourcePath, &times, &error)) {
    *told = error.reason();
    return false;
  }
  char text[20] = {};
  if (!FileTimesDate(times, dated->type->archiveExtension, static_cast<int64_t>(std::time(nullptr)), text, told)) {
    return false;
  }
  CopyText(text, dated->text);
  dated->source = media::DateSource::kFileTimes;
  dated->found = true;
  return true;
}

void AddNote(MediaFilingDate* dated, const std::string& note) {
  dated->note += (dated->note.empty() ? "" : "; ") + note;
}

// The zone of a date read inside the file, and the name's time in it: a
// wall-clock time as it stands; a movie header's UTC instant as it stands
// where its maker writes the wall clock there, else in the zone
// ChooseMovieZone gives. False where the instant could not be shown in the
// zone chosen.
bool ZoneTheDate(const media::MediaDate& inside, SourceMedia& bytes, const ZoneSources* zones,
                 MediaFilingDate* dated) {
  // A photo's own clues are read only where a movie asks for them.
  const media::ZoneClues clues =
      dated->type->kind == media::MediaKind::kVideo ? media::ReadZoneClues(dated->type->kind, bytes) : media::ZoneClues();
  if (!inside.hasUtc) {
    // A wall-clock time as it stands; the offset it was recorded at, where
    // the file tells it.
    dated->zone.offsetKnown = inside.hasZone || (inside.source == media::DateSource::kQuickTimeCreationDate && clues.hasOffset);
    dated->zone.offsetSeconds = inside.hasZone ? inside.zoneMinutes * 60 : clues.offsetSeconds;
    if (dated->zone.offsetKnown) dated->zone.whence = inside.hasZone ? media::DateSourceName(inside.source) : clues.offsetFrom;
    TakeWallClock(inside.text, dated);
    return true;
  }
  DatedMoment moment;
  moment.isUtc = true;
  moment.utcSeconds = inside.utcSeconds;
  return ChooseMovieZone(inside.utcSeconds, clues, zones ? *zones : ZoneSources(), &dated->zone) &&
         NameWallClock(moment, dated->zone, dated->text);
}

// What the reader found, in words. When the file's first bytes are of no
// kind the readers take (empty, text, a GIF named .jpg), that says more
// than the reader's complaint, and is the reason the file is passed over.
std::string WhatTheReaderFound(const char* sourcePath, media::MediaKind kind, os::SourceFile& source,
                               const media::MediaDate& inside, bool noKind, FilingReason* reason) {
  const std::string start = DescribeFileStart(source);
  if (start == "empty file") return start;  // no bytes at all: no date
  if (noKind) *reason = FilingReason::kNotMediaContent;
  if (noKind && start != "unknown data") return std::string("named ") + ansi_path::Extension(sourcePath) + " but " + start;
  return std::string(media::MediaKindName(kind)) +
         (inside.outcome == media::DateOutcome::kMalformed ? " damaged: " : ": ") + inside.reason;
}

// The type the file is read as: its name's, unless its first bytes are of
// another kind the readers take; *disagree then says both. *noKind set
// when they are of none.
const media::MediaType* TypeToRead(const char* sourcePath, const media::MediaType& named, SourceMedia& bytes,
                                   std::string* disagree, bool* noKind) {
  bool familyAlone = false;
  const media::MediaType* content = media::ContentType(bytes, &familyAlone);
  *noKind = content == nullptr;
  if (!content || content->kind == named.kind) return &named;
  // An ISO file of a brand not listed is of its name's kind when that is
  // of the family: a HEIF named so is no movie.
  if (familyAlone && media::IsIsoKind(named.kind)) return &named;
  *disagree = std::string("named ") + ansi_path::Extension(sourcePath) + " but its bytes are " +
              media::MediaKindName(content->kind);
  return content;
}

// The date of the file, from inside it, else from beside it or its name.
MediaFilingDate ReadDate(const char* sourcePath, const media::MediaType& named, os::SourceFile& source, bool fromName,
                         const media::TakeoutMatch* takeoutMatch, bool fromFileTimes, const ZoneSources* zones) {
  MediaFilingDate dated;
  SourceMedia bytes(source);
  bool noKind = false;
  std::string disagree;
  dated.type = TypeToRead(sourcePath, named, bytes, &disagree, &noKind);
  if (!disagree.empty()) dated.note = disagree + ": read and filed as " + dated.type->archiveExtension;
  const media::MediaDate inside = FirstUsableDate(media::ReadMediaDate(dated.type->kind, bytes));
  std::string why;
  FilingReason reason = FilingReason::kNoDate;
  if (inside.Found()) {
    if (UsableDate(inside.text, &why)) {
      dated.source = inside.source;
      dated.found = ZoneTheDate(inside, bytes, zones, &dated);
      if (!dated.found) {
        dated.reason = FilingReason::kDateOutOfRange;
        dated.detail = "its movie header's time cannot be shown in the zone chosen, " + ZoneWords(dated.zone);
        return dated;
      }
      if (inside.hasZone) AddNote(&dated, "recorded at UTC" + UtcOffsetText(inside.zoneMinutes * 60) + " by the camera's clock");
      return dated;
    }
    reason = FilingReason::kDateOutOfRange;
    why = std::string(media::DateSourceName(inside.source)) + " " + why;
  } else {
    why = WhatTheReaderFound(sourcePath, dated.type->kind, source, inside, noKind, &reason);
  }
  if (!disagree.empty()) why += "; " + disagree;
  // Google Takeout's JSON beside it, before the name: it tells the time
  // the photo was taken, where a name may only tell when it was saved.
  const TakeoutDate takeout = ReadTakeoutDate(sourcePath, takeoutMatch);
  if (takeout.found) {
    std::string outOfRange;
    if (UsableDate(takeout.text, &outOfRange)) {
      // photoTakenTime is UTC, shown by ReadTakeoutDate in this machine's zone.
      dated.zone.from = ZoneFrom::kMachineZone;
      TakeWallClock(takeout.text, &dated);
      dated.source = media::DateSource::kTakeoutPhotoTakenTime;
      dated.found = true;
      return dated;
    }
    why += "; its Takeout JSON's photoTakenTime is out of range: " + outOfRange;
  } else if (!takeout.told.empty()) {
    why += "; " + takeout.told;
  }
  if (fromName) {
    std::string told;
    if (TakeNameDate(sourcePath, &dated, &told)) return dated;
    why += "; " + told;
  }
  // Only a file whose inside holds no usable date, whatever its kind.
  if (fromFileTimes && (reason == FilingReason::kNoDate || reason == FilingReason::kDateOutOfRange)) {
    std::string told;
    if (TakeFileTimes(sourcePath, fromName, &dated, &told)) return dated;
    why += "; " + told;
  }
  dated.reason = reason;
  dated.detail = why;
  return dated;
}

}  // namespace

media::MediaDate FirstUsableDate(const media::MediaDate& date) {
  std::string why;
  if (!date.Found() || date.nextSource == media::DateSource::kNone) return date;
  char text[20];
  CopyText(date.text, text);
  if (UsableDate(text, &why)) return date;
  char next[20];
  CopyText(date.nextText, next);
  if (!UsableDate(next, &why)) return date;
  media::MediaDate taken = date;
  taken.source = date.nextSource;
  CopyText(next, taken.text);
  taken.nextSource = media::DateSource::kNone;
  return taken;
}

MediaFilingDate ReadMediaFilingDate(const char* sourcePath, const media::MediaType& type, os::SourceFile& source,
                                    bool fromName, const media::TakeoutMatch* takeout, bool fromFileTimes,
                                    const ZoneSources* zones) {
  MediaFilingDate dated = ReadDate(sourcePath, type, source, fromName, takeout, fromFileTimes, zones);
  // Whatever dated it, a JPEG to be filed is looked at once more, at its
  // end; where no end of image stands there, its stream is walked to its
  // own end, which a motion photo's movie follows.
  if (dated.found && dated.type->kind == media::MediaKind::kJpeg) {
    SourceMedia bytes(source);
    dated.cutShort = media::JpegCutShort(bytes) && media::JpegStreamEndsInside(bytes);
  }
  return dated;
}

bool NameOrFolderHoldsDate(const char* sourcePath) {
  bool fromFolder = false;
  return DatingName(sourcePath, &fromFolder).outcome != media::NameDateOutcome::kNone;
}
