// The capture date of one photo or video of any kind the archive takes,
// read by a narrow reader of that kind. The readers give the date as the
// 19-character text "YYYY:MM:DD HH:MM:SS" that ReadCaptureTime judges, and
// say where it came from, or why there is none.
#pragma once

#include <cstdint>

#include "media_kind.h"
#include "media_source.h"

namespace media {

enum class DateSource {
  kNone,
  kExifDateTimeOriginal,    // tag 0x9003 of the Exif IFD
  kExifDateTimeDigitized,   // tag 0x9004 of the Exif IFD
  kQuickTimeCreationDate,   // com.apple.quicktime.creationdate, its own wall-clock time
  kMvhd,                    // the movie header's creation time, as local time
  kName,                    // the file's name
  kNameDay,                 // the file's name, a day without a time: taken at 00:00:00
  kFolderName,              // its folder's name, for a file whose own holds no date (a day alone at 00:00:00)
  kTakeoutPhotoTakenTime,   // Google Takeout's JSON beside it, photoTakenTime as local time
};

// "exif:DateTimeOriginal", "exif:DateTimeDigitized", "quicktime:creationdate",
// "mvhd", "name", "name:day", "folder-name", "takeout:photoTakenTime"; ""
// for kNone.
const char* DateSourceName(DateSource source);

enum class DateOutcome {
  kFound,      // text holds the 19 date bytes
  kNoDate,     // the file is whole as far as read, and holds no date
  kMalformed,  // the structure that should lead to the date is broken
};

struct MediaDate {
  DateOutcome outcome = DateOutcome::kNoDate;
  DateSource source = DateSource::kNone;
  char text[20] = {};         // the date text, zero-terminated behind its 19 bytes
  const char* reason = "";    // for kNoDate and kMalformed: why, in a few words
  bool hasUtc = false;        // for kMvhd: the instant, in seconds since 1970 UTC
  int64_t utcSeconds = 0;

  bool Found() const { return outcome == DateOutcome::kFound; }
};

// One reader per kind. Each is bounded by source.Size() and fixed limits,
// trusts no stored length or offset, and never asks for more than 64 KiB
// in one read.
MediaDate ReadJpegDate(MediaSource& source);
MediaDate ReadHeifDate(MediaSource& source);
MediaDate ReadPngDate(MediaSource& source);
MediaDate ReadTiffDate(MediaSource& source);  // TIFF and the TIFF-based RAW formats
MediaDate ReadCr3Date(MediaSource& source);
MediaDate ReadVideoDate(MediaSource& source);

// The reader for kind; kNoDate for MediaKind::kNone.
MediaDate ReadMediaDate(MediaKind kind, MediaSource& source);

}  // namespace media
