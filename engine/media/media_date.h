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
  kAviIdit,                 // an AVI's IDIT chunk, the camera's clock
  kMdpm,                    // the recording time in an AVCHD video stream's MDPM block, the camcorder's clock
  kFileTimes,               // the earlier of its modification and birth times, a last resort (file_times_date.h)
};

// "exif:DateTimeOriginal", "exif:DateTimeDigitized", "quicktime:creationdate",
// "mvhd", "name", "name:day", "folder-name", "takeout:photoTakenTime",
// "avi:IDIT", "mdpm:DateTimeOriginal", "file-times"; "" for kNone.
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
  // The date that comes next in the order, where the file holds one: for
  // the filing when the first is no date at all (blanks, zeros, a day out
  // of range), as DateTimeDigitized stands behind DateTimeOriginal.
  DateSource nextSource = DateSource::kNone;
  char nextText[20] = {};
  // For kMdpm, where the camcorder wrote its zone: minutes ahead of UTC.
  bool hasZone = false;
  int zoneMinutes = 0;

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
MediaDate ReadRafDate(MediaSource& source);     // the EXIF of its embedded JPEG
MediaDate ReadMrwDate(MediaSource& source);     // the TIFF structure of its TTW block
MediaDate ReadX3fDate(MediaSource& source);     // the EXIF of its embedded JPEG
MediaDate ReadWebpDate(MediaSource& source);    // its EXIF chunk
MediaDate ReadAviDate(MediaSource& source);     // IDIT, else a stream header's EXIF
MediaDate ReadMpegTsDate(MediaSource& source);  // the MDPM block of its H.264 stream

// The reader for kind; kNoDate for MediaKind::kNone.
MediaDate ReadMediaDate(MediaKind kind, MediaSource& source);

}  // namespace media
