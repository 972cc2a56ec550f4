#include "media_filing_date.h"

#include <cstddef>
#include <cstring>

#include "ansi_path.h"
#include "archive_name.h"
#include "file_start.h"
#include "jpeg_tail.h"
#include "name_date.h"
#include "os.h"
#include "source_media.h"
#include "takeout_date.h"

namespace {

void CopyText(const char* from, char (&to)[20]) {
  size_t i = 0;
  for (; i + 1 < sizeof to && from[i] != '\0'; ++i) to[i] = from[i];
  to[i] = '\0';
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
  CopyText(text, dated->text);
  dated->source = fromFolder ? media::DateSource::kFolderName
                  : name.outcome == media::NameDateOutcome::kDateOnly ? media::DateSource::kNameDay
                                                                     : media::DateSource::kName;
  dated->found = true;
  return true;
}

// The container family of kind, as DescribeFileStart names them.
const char* FamilyOf(media::MediaKind kind) {
  switch (kind) {
    case media::MediaKind::kJpeg: return "jpeg";
    case media::MediaKind::kPng: return "png";
    case media::MediaKind::kTiff: return "tiff";
    default: return "iso";
  }
}

// What the reader found, in words. When the file's first bytes show that it
// is no file of its name's kind at all (empty, text, a PNG named .jpg), that
// says more than the reader's complaint.
std::string WhatTheReaderFound(const char* sourcePath, media::MediaKind kind, os::SourceFile& source,
                               const media::MediaDate& inside) {
  const char* family = "";
  const std::string start = DescribeFileStart(source, &family);
  const bool otherFamily = family[0] != '\0' && std::string(family) != FamilyOf(kind);
  const bool noMediaAtAll = family[0] == '\0' && start != "unknown data";
  if (start == "empty file") return start;
  if (otherFamily || noMediaAtAll) return std::string("named ") + ansi_path::Extension(sourcePath) + " but " + start;
  return std::string(media::MediaKindName(kind)) +
         (inside.outcome == media::DateOutcome::kMalformed ? " damaged: " : ": ") + inside.reason;
}

// The date of the file, from inside it, else from beside it or its name.
MediaFilingDate ReadDate(const char* sourcePath, const media::MediaType& type, os::SourceFile& source, bool fromName,
                         const media::TakeoutMatch* takeoutMatch) {
  MediaFilingDate dated;
  SourceMedia bytes(source);
  const media::MediaDate inside = media::ReadMediaDate(type.kind, bytes);
  std::string why;
  FilingReason reason = FilingReason::kNoDate;
  if (inside.Found()) {
    if (UsableDate(inside.text, &why)) {
      CopyText(inside.text, dated.text);
      dated.source = inside.source;
      dated.found = true;
      return dated;
    }
    reason = FilingReason::kDateOutOfRange;
    why = std::string(media::DateSourceName(inside.source)) + " " + why;
  } else {
    why = WhatTheReaderFound(sourcePath, type.kind, source, inside);
  }
  // Google Takeout's JSON beside it, before the name: it tells the time
  // the photo was taken, where a name may only tell when it was saved.
  const TakeoutDate takeout = ReadTakeoutDate(sourcePath, takeoutMatch);
  if (takeout.found) {
    std::string outOfRange;
    if (UsableDate(takeout.text, &outOfRange)) {
      CopyText(takeout.text, dated.text);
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
  dated.reason = reason;
  dated.detail = why;
  return dated;
}

}  // namespace

MediaFilingDate ReadMediaFilingDate(const char* sourcePath, const media::MediaType& type, os::SourceFile& source,
                                    bool fromName, const media::TakeoutMatch* takeout) {
  MediaFilingDate dated = ReadDate(sourcePath, type, source, fromName, takeout);
  // Whatever dated it, a JPEG to be filed is looked at once more, at its end.
  if (dated.found && type.kind == media::MediaKind::kJpeg) {
    SourceMedia bytes(source);
    dated.cutShort = media::JpegCutShort(bytes);
  }
  return dated;
}

bool NameOrFolderHoldsDate(const char* sourcePath) {
  bool fromFolder = false;
  return DatingName(sourcePath, &fromFolder).outcome != media::NameDateOutcome::kNone;
}
