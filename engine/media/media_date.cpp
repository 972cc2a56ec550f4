/*
 * Turns a date's source into its text name, and hands a file to the date reader for its kind.
 * Neither switch has a default label, so a compiler that warns of unhandled enumerators can point
 * out a new one; a value without a case falls through to the return at the end.
 */
#include "media_date.h"

#include "date_result.h"

namespace media {

const char* DateSourceName(DateSource source) {
  switch (source) {
    case DateSource::kExifDateTimeOriginal: return "exif:DateTimeOriginal";
    case DateSource::kExifDateTimeDigitized: return "exif:DateTimeDigitized";
    case DateSource::kQuickTimeCreationDate: return "quicktime:creationdate";
    case DateSource::kMvhd: return "mvhd";
    case DateSource::kName: return "name";
    case DateSource::kNameDay: return "name:day";
    case DateSource::kFolderName: return "folder-name";
    case DateSource::kTakeoutPhotoTakenTime: return "takeout:photoTakenTime";
    case DateSource::kAviIdit: return "avi:IDIT";
    case DateSource::kMdpm: return "mdpm:DateTimeOriginal";
    case DateSource::kFileTimes: return "file-times";
    case DateSource::kNone: break;
  }
  return "";
}

// The kind is the caller's word and is not checked against the bytes here: a PNG passed as kJpeg
// comes back as kMalformed, for want of a start-of-image marker. The reader's result is passed on
// unchanged.
MediaDate ReadMediaDate(MediaKind kind, MediaSource& source) {
  switch (kind) {
    case MediaKind::kJpeg: return ReadJpegDate(source);
    case MediaKind::kHeif: return ReadHeifDate(source);
    case MediaKind::kPng: return ReadPngDate(source);
    case MediaKind::kTiff: return ReadTiffDate(source);
    case MediaKind::kCr3: return ReadCr3Date(source);
    case MediaKind::kVideo: return ReadVideoDate(source);
    case MediaKind::kRaf: return ReadRafDate(source);
    case MediaKind::kMrw: return ReadMrwDate(source);
    case MediaKind::kX3f: return ReadX3fDate(source);
    case MediaKind::kWebp: return ReadWebpDate(source);
    case MediaKind::kAvi: return ReadAviDate(source);
    case MediaKind::kMpegTs: return ReadMpegTsDate(source);
    case MediaKind::kNone: break;
  }
  return NoDate("not a media file");
}

}  // namespace media
